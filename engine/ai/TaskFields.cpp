/*
 * Looks up named settings in a node's JSON and collects problem texts, with the constructor
 * deciding whether the object reads settings or binds parameters to a blackboard.
 */
#include "engine/ai/TaskFields.h"

namespace engine {

TaskFields::TaskFields(const nlohmann::json* settings, std::vector<std::string>* problems, std::string prefix)
    : settings_(settings), problems_(problems), prefix_(std::move(prefix)) {}

TaskFields::TaskFields(Blackboard* blackboard, std::vector<std::string>* problems, std::string prefix)
    : blackboard_(blackboard), problems_(problems), prefix_(std::move(prefix)) {}

const nlohmann::json* TaskFields::Find(std::string_view name) const {
    // While binding there are no settings, so a name counts as absent, which is not reported as a
    // problem.
    if (!settings_ || !settings_->is_object()) return nullptr;
    auto it = settings_->find(name);
    return it == settings_->end() ? nullptr : &*it;
}

bool TaskFields::Has(std::string_view name) const {
    return Find(name) != nullptr;
}

void TaskFields::Problem(std::string_view name, std::string_view what) {
    if (problems_)
        problems_->push_back(prefix_ + "setting \"" + std::string(name) + "\": " + std::string(what));
}

}  // namespace engine
