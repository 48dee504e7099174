/*
 * Resolves the names clip curves use through two maps: a fixed table of node properties and a
 * registry that modules fill at run time. Register consults the fixed table first, so one name
 * can't mean both a node property and a component property. Both maps are built on first use and
 * compare transparently, so lookups by string_view allocate no string.
 */
#include "engine/anim/ClipTargets.h"

#include <map>

#include "engine/core/Log.h"

namespace engine {

namespace {

const std::map<std::string, ClipProperty, std::less<>>& NodeProperties() {
    static const std::map<std::string, ClipProperty, std::less<>> properties = {
        {"localPosition.x", ClipProperty::LocalPositionX}, {"localPosition.y", ClipProperty::LocalPositionY},
        {"localPosition.z", ClipProperty::LocalPositionZ}, {"localScale.x", ClipProperty::LocalScaleX},
        {"localScale.y", ClipProperty::LocalScaleY},       {"localScale.z", ClipProperty::LocalScaleZ},
        {"localEulerAngles.x", ClipProperty::LocalEulerX}, {"localEulerAngles.y", ClipProperty::LocalEulerY},
        {"localEulerAngles.z", ClipProperty::LocalEulerZ}, {"active", ClipProperty::Active},
    };
    return properties;
}

/// Entries are never erased, so the pointers Find hands out stay valid.
std::map<std::string, ClipTarget, std::less<>>& Registered() {
    static std::map<std::string, ClipTarget, std::less<>> targets;
    return targets;
}

}  // namespace

void ClipTargets::Register(std::string_view property, ClipTarget::FindFn find, ClipTarget::SetFn set) {
    if (property.empty() || !find || !set) {
        Log::Error("Clip target '{}' not registered: it needs a name and both functions", property);
        return;
    }
    // Depends on the fixed table alone, so "active" is refused whatever was registered before it.
    if (NodeProperty(property)) {
        Log::Error("Clip target '{}' not registered: the name is a node property", property);
        return;
    }
    auto& targets = Registered();
    auto it = targets.find(property);
    if (it == targets.end()) it = targets.emplace(std::string(property), ClipTarget{}).first;
    // Assigns into the existing map entry instead of replacing it: its address stays the same, so
    // a pointer Find returned earlier sees the new functions too.
    it->second = ClipTarget{it->first, find, set};
}

const ClipTarget* ClipTargets::Find(std::string_view property) {
    const auto& targets = Registered();
    auto it = targets.find(property);
    return it == targets.end() ? nullptr : &it->second;
}

std::optional<ClipProperty> ClipTargets::NodeProperty(std::string_view property) {
    auto it = NodeProperties().find(property);
    if (it == NodeProperties().end()) return std::nullopt;
    return it->second;
}

}  // namespace engine
