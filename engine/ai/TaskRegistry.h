#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Task;

/// The task types graph files may name, by type name. The game registers its tasks before loading
/// graphs; "Wait" (an action with the setting "seconds") and "CheckEvent" (a condition true on the tick
/// after the graph received the event named by its setting "event") are built in.
class TaskRegistry {
public:
    /// Makes a new task.
    using Factory = std::function<std::unique_ptr<Task>()>;

    /// Registers T (default-constructible, derived from ActionTask or ConditionTask) under a name.
    template <typename T>
    static void Register(std::string name) {
        Register(std::move(name), [] { return std::unique_ptr<Task>(std::make_unique<T>()); });
    }
    /// Registers a type by factory (a name registered again is replaced).
    static void Register(std::string name, Factory factory);
    /// Forgets a type.
    static void Unregister(std::string_view name);
    /// True when the name is registered.
    static bool IsRegistered(std::string_view name);
    /// A new task of the type (null when unknown).
    static std::unique_ptr<Task> Create(std::string_view name);
    /// Every registered name, sorted.
    static std::vector<std::string> TypeNames();
};

}  // namespace engine
