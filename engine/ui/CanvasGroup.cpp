/*
 * Computes what nested UI groups together mean for a node: a combined alpha, and whether
 * selectables react and rays are blocked. The three static queries share one upward walk over the
 * enabled groups and keep no cached result, so a changed field counts from the next query on.
 * Alpha is kept within 0..1 both by the setter and by loading, which goes through the setter.
 */
#include "engine/ui/CanvasGroup.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {

/// Calls visit on every enabled group from the node upwards until one ignores its parents; stops early
/// when visit returns false.
template <typename Visit>
void WalkGroups(const Node& node, Visit&& visit) {
    for (const Node* at = &node; at; at = at->Parent()) {
        for (int i = 0; i < at->ComponentCount(); ++i) {
            auto* group = dynamic_cast<const CanvasGroup*>(at->ComponentAtIndex(i));
            if (!group || !group->Enabled()) continue;
            if (!visit(*group)) return;
            // Ends the whole walk, so groups further along on the same node are left out as well.
            if (group->ignoreParentGroups) return;
        }
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
    if (std::isnan(alpha)) {
        Log::Warning("CanvasGroup alpha NaN on {0} becomes 0", Name());
        alpha = 0.0f;
    }
    alpha_ = Mathf::Clamp01(alpha);
}

float CanvasGroup::GroupAlpha(const Node& node) {
    float alpha = 1.0f;
    WalkGroups(node, [&](const CanvasGroup& group) {
        // Groups of 0.5 and 0.4 on the way up give 0.2.
        alpha *= group.Alpha();
        return true;
    });
    return alpha;
}

bool CanvasGroup::GroupsAllowInteraction(const Node& node) {
    bool allowed = true;
    // The assignment is also the return value, so the first group that is not interactable ends
    // the walk with false.
    WalkGroups(node, [&](const CanvasGroup& group) { return allowed = group.interactable; });
    return allowed;
}

bool CanvasGroup::GroupsBlockRaycasts(const Node& node) {
    bool blocks = true;
    WalkGroups(node, [&](const CanvasGroup& group) { return blocks = group.blocksRaycasts; });
    return blocks;
}

void CanvasGroup::Load(const nlohmann::json& fields) {
    float alpha = alpha_;
    if (FieldReader::Read(fields, "alpha", alpha)) SetAlpha(alpha);
    FieldReader::Read(fields, "interactable", interactable);
    FieldReader::Read(fields, "blocksRaycasts", blocksRaycasts);
    FieldReader::Read(fields, "ignoreParentGroups", ignoreParentGroups);
}

}  // namespace engine
