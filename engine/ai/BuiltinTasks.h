#pragma once
// The tasks every graph can use without registering them (see TaskRegistry).

#include <glm/vec3.hpp>
#include <string>

#include "engine/ai/BBParameter.h"
#include "engine/ai/Task.h"
#include "engine/ai/TaskFields.h"

namespace engine {

/// Waits a number of game seconds (paused spans do not count), then succeeds. The duration is read on
/// every tick, so a linked variable may lengthen or shorten a running wait. A duration of zero or less
/// ends the wait in its start tick; so does a NaN or infinite one (a bad number must not freeze the
/// graph), with a warning once per task in builds with checks.
class WaitTask : public ActionTask {
public:
    void Fields(TaskFields& fields) override { fields.Param("seconds", seconds_); }
    void OnUpdate() override;
    std::string Label() const override;

private:
    BBParameter<float> seconds_{1.0f};
    bool warned_ = false;
};

/// True on the tick after the graph received the named event.
class CheckEventTask : public ConditionTask {
public:
    void Fields(TaskFields& fields) override { fields.Setting("event", event_); }
    bool OnCheck() override;
    std::string Label() const override { return "Event " + event_; }

private:
    std::string event_;
};

/// Sends the named message to the graph's node and succeeds at once. The message may carry one argument:
/// a float ("floatValue") or a vector ("vectorValue"), each a value of its own or a linked blackboard
/// variable read when the message goes out; without either the message goes without an argument. No
/// receiver is fine (`Node::SendMessage`).
class SendMessageTask : public ActionTask {
public:
    void Fields(TaskFields& fields) override;
    void OnStart() override;
    std::string Label() const override { return "SendMessage " + message_; }

private:
    std::string message_;
    BBParameter<float> float_;
    BBParameter<glm::vec3> vector_;
    bool sendsFloat_ = false;
    bool sendsVector_ = false;
};

}  // namespace engine
