#pragma once

#include <glm/vec3.hpp>
#include <memory>
#include <string>

#include "engine/ai/Task.h"
#include "engine/scene/Handle.h"
#include "game/actors/CharacterMotor.h"
#include "game/ai/HelicopterController.h"
#include "game/ai/tasks/EnemyFireTipType.h"
#include "game/ai/tasks/TaskRules.h"
#include "game/hud/EnemyHighTipType.h"

namespace engine {
class Node;
class Template;
}  // namespace engine

namespace game {

/// The helicopter's aim: turns its character's aim point toward the target's head as the ground aim does,
/// hovers toward the target between the keep and max distances, and shows a ground marker where the gun's
/// line meets the scene. Fails on a lost target, a dead helicopter, a friend in the line of fire or a
/// reload; succeeds when the random aim time is up.
class AirAim : public engine::ActionTaskOf<HelicopterController> {
public:
    /// How high over the gun line's ground hit the marker floats.
    static constexpr float PreviewLift = 0.1f;

    void Fields(engine::TaskFields& fields) override;
    void OnStart() override;
    void OnUpdate() override;
    void OnStop(bool interrupted) override;

    glm::vec3 CurrentAim() const { return currentAim_; }
    /// The ground marker of this run (null without one).
    engine::Node* Preview() const;

private:
    CharacterMotor* motor() const;
    void placePreview(CharacterMotor& motor);

    MotorParam target_;
    float durationMin_ = 0.0f;
    float durationMax_ = 0.0f;
    float rotateSpeed_ = 6.0f;
    float warningGuideDelay_ = 0.0f;
    bool sendEnemyWarningGuide_ = false;
    bool aimFirstPos_ = false;
    bool useFireDelay_ = false;
    EnemyFireTipType fireTipType_ = EnemyFireTipType::None;
    EnemyHighTipType tipType_ = EnemyHighTipType::DependOnWeapon;
    bool showExplosionWarning_ = false;
    float keepDistance_ = 15.0f;
    float maxDistance_ = 20.0f;
    std::string targetPreview_;
    float targetRadius_ = 1.0f;

    float duration_ = 0.0f;
    float startTime_ = 0.0f;
    glm::vec3 currentAim_{0.0f};
    engine::Handle<engine::Node> targetPreviewInst_;
    bool guideOver_ = false;
    bool firstAimOver_ = false;
    // The marker's template, looked up once; a missing one is reported once and shows nothing.
    std::shared_ptr<const engine::Template> previewTemplate_;
    bool previewLookedUp_ = false;
};

}  // namespace game
