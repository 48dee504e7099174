#pragma once

#include <string>

#include "engine/ai/Task.h"
#include "engine/physics/RigidBody.h"

namespace game {

/// How CheckSpeed compares the body's speed with its value.
enum class CompareMethod : int {
    EqualTo = 0,
    GreaterThan = 1,
    LessThan = 2,
    GreaterOrEqualTo = 3,
    LessOrEqualTo = 4,
};

/// Compares the speed of the object's rigid body with `value`; EqualTo means within
/// `differenceThreshold`. A method outside the five passes, so a graph written for a newer method keeps
/// running its branch rather than silently never taking it.
class CheckSpeed : public engine::ConditionTaskOf<engine::RigidBody> {
public:
    void Fields(engine::TaskFields& fields) override;
    std::string Label() const override;
    bool OnCheck() override;

private:
    CompareMethod checkType_ = CompareMethod::EqualTo;
    engine::BBParameter<float> value_;
    float differenceThreshold_ = 0.05f;
};

}  // namespace game
