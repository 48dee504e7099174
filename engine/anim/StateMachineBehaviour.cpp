/*
 * Keeps a process-wide map from type names to factories, created on first use, so registration
 * works even during static initialisation. Create runs the stored factory on each call.
 */
#include "engine/anim/StateMachineBehaviour.h"

#include <map>

namespace engine {

namespace {

std::map<std::string, StateBehaviourRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, StateBehaviourRegistry::Factory, std::less<>> factories;
    return factories;
}

}  // namespace

void StateBehaviourRegistry::Register(std::string name, Factory factory) {
    Factories()[std::move(name)] = std::move(factory);
}

void StateBehaviourRegistry::Unregister(std::string_view name) {
    auto& factories = Factories();
    // Erases through the iterator because find accepts a string_view directly; an unknown name is
    // ignored.
    if (auto it = factories.find(name); it != factories.end()) factories.erase(it);
}

bool StateBehaviourRegistry::IsRegistered(std::string_view name) {
    return Factories().find(name) != Factories().end();
}

std::unique_ptr<StateMachineBehaviour> StateBehaviourRegistry::Create(std::string_view name) {
    auto& factories = Factories();
    auto it = factories.find(name);
    return it == factories.end() ? nullptr : it->second();
}

}  // namespace engine
