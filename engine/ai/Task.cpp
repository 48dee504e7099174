/*
 * Takes an action through its run: Run starts it or ticks it, while EndAction and Interrupt end it
 * and do nothing unless it is running. Both set the new status before calling OnStop, so ending
 * the task again from inside OnStop has no effect. Pausing freezes the clock that ElapsedTime
 * reads.
 */
#include "engine/ai/Task.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/scene/Time.h"

namespace engine {

void Task::Warn(std::string_view text, std::string_view tag) {
    Log::Warning("[{0}] {1}", tag, text);
}

std::string Task::ReadableName(const char* mangled) {
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    std::free(readable);
    return name;
}

void ActionTask::EndAction(bool success) {
    if (status_ != TaskStatus::Running) return;
    status_ = success ? TaskStatus::Success : TaskStatus::Failure;
    paused_ = false;
    OnStop(false);
}

float ActionTask::ElapsedTime() const {
    const double now = paused_ ? pausedAt_ : Time::GameTimeAsDouble();
    return static_cast<float>(now - startTime_);
}

TaskStatus ActionTask::Run() {
    if (status_ != TaskStatus::Running) {
        if (!bound_) return status_ = TaskStatus::Failure;
        startTime_ = Time::GameTimeAsDouble();
        paused_ = false;
        status_ = TaskStatus::Running;
        OnStart();
        // OnStart may already have ended the run, and OnUpdate must not follow then.
        if (status_ != TaskStatus::Running) return status_;
    }
    OnUpdate();
    return status_;
}

void ActionTask::Interrupt() {
    if (status_ != TaskStatus::Running) return;
    status_ = TaskStatus::Inactive;
    paused_ = false;
    OnStop(true);
}

void ActionTask::Pause() {
    if (status_ != TaskStatus::Running || paused_) return;
    paused_ = true;
    pausedAt_ = Time::GameTimeAsDouble();
    OnPause();
}

void ActionTask::Resume() {
    if (!paused_) return;
    paused_ = false;
    // Moves the start forward by the paused span: started at 10, paused at 12 and resumed at 15,
    // the start becomes 13 and the elapsed time is still 2.
    startTime_ += Time::GameTimeAsDouble() - pausedAt_;
}

}  // namespace engine
