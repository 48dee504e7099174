#pragma once
// The tasks every graph can use without registering them (see TaskRegistry).

#include "engine/ai/Task.h"

namespace engine {

/// Waits a number of game seconds (paused spans do not count), then succeeds.
class WaitTask : public ActionTask {
public:
    void Fields(TaskFields& fields) override { fields.Param("seconds", seconds_); }
    void OnUpdate() override {
        if (ElapsedTime() >= seconds_.Value()) EndAction(true);
    }
    std::string Label() const override;

private:
    BBParameter<float> seconds_{1.0f};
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

}  // namespace engine
