/*
 * Keeps one table from type name to factory and carries out the built-in tasks. The table is
 * filled with the built-in entries on first use, so a later registration under the same name
 * replaces them. Wait ends from its tick step once enough time has passed, while SendMessage does
 * its work and ends within its start step.
 */
#include "engine/ai/TaskRegistry.h"

#include <algorithm>
#include <map>

#include "engine/ai/BuiltinTasks.h"
#include "engine/ai/GraphOwner.h"
#include "engine/core/Assert.h"
#include "engine/core/Finite.h"
#include "engine/core/TextFormat.h"

namespace engine {

namespace {

// The transparent comparison lets a string_view be looked up without building a string first.
std::map<std::string, TaskRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, TaskRegistry::Factory, std::less<>> factories = [] {
        std::map<std::string, TaskRegistry::Factory, std::less<>> built;
        built["Wait"] = [] { return std::unique_ptr<Task>(std::make_unique<WaitTask>()); };
        built["CheckEvent"] = [] { return std::unique_ptr<Task>(std::make_unique<CheckEventTask>()); };
        built["SendMessage"] = [] { return std::unique_ptr<Task>(std::make_unique<SendMessageTask>()); };
        return built;
    }();
    return factories;
}

}  // namespace

void WaitTask::OnUpdate() {
    float seconds = seconds_.Value();
    // With NaN or positive infinity the comparison below would not come true and the wait would go
    // on; zero ends it on this tick.
    if (!IsFinite(seconds)) {
#if ENGINE_ASSERTS_ENABLED
        if (!warned_) Warn("seconds is not a finite number: the wait ends at once", "Wait");
#endif
        warned_ = true;
        seconds = 0.0f;
    }
    if (ElapsedTime() >= seconds) EndAction(true);
}

std::string WaitTask::Label() const {
    return "Wait " + TextFormat::General(seconds_.Value()) + " sec.";
}

bool CheckEventTask::OnCheck() {
    return Owner() && Owner()->ReceivedEvent(event_);
}

void SendMessageTask::Fields(TaskFields& fields) {
    fields.Setting("message", message_);
    fields.Param("floatValue", float_);
    fields.Param("vectorValue", vector_);
    // Fields also runs to bind parameters, and Has is false then, so going on would clear the two
    // flags found while reading.
    if (!fields.Reading()) return;
    sendsFloat_ = fields.Has("floatValue");
    sendsVector_ = fields.Has("vectorValue") && !sendsFloat_;
    if (message_.empty()) fields.Problem("message", "missing: the task sends nothing");
    if (sendsFloat_ && fields.Has("vectorValue"))
        fields.Problem("vectorValue", "ignored: a message carries one argument and floatValue is given");
}

void SendMessageTask::OnStart() {
    if (Node* node = AgentNode(); node && !message_.empty()) {
        if (sendsFloat_) {
            node->SendMessage(message_, float_.Value());
        } else if (sendsVector_) {
            node->SendMessage(message_, vector_.Value());
        } else {
            node->SendMessage(message_);
        }
    }
    // Ends with success even when there was no node or no message to send.
    EndAction(true);
}

void TaskRegistry::Register(std::string name, Factory factory) {
    Factories()[std::move(name)] = std::move(factory);
}

void TaskRegistry::Unregister(std::string_view name) {
    // An unknown name is ignored.
    auto it = Factories().find(name);
    if (it != Factories().end()) Factories().erase(it);
}

bool TaskRegistry::IsRegistered(std::string_view name) {
    return Factories().find(name) != Factories().end();
}

std::unique_ptr<Task> TaskRegistry::Create(std::string_view name) {
    auto it = Factories().find(name);
    if (it == Factories().end()) return nullptr;
    std::unique_ptr<Task> task = it->second();
    return task;
}

std::vector<std::string> TaskRegistry::TypeNames() {
    std::vector<std::string> names;
    for (const auto& entry : Factories()) names.push_back(entry.first);
    return names;
}

}  // namespace engine
