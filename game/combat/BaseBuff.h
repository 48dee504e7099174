#pragma once

#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"

namespace game {

/// A timed modifier on a character, added by a blast: while it runs it changes one value of the
/// character (the derived kinds say which) and may show an outline colour; it counts its timer down
/// each frame and, when the timer runs out or it is disabled while running, gives the value back and
/// pops its colour. Several of one kind on one character stack their multipliers.
///
/// Template fields: "Duration" (seconds, >= 0; 6), "Outline" (bool), "OutlineColor" ([r, g, b, a]),
/// "AutoLaunch" (bool: starts by itself at the first frame).
class BaseBuff : public engine::ComponentOf<BaseBuff> {
public:
    float Duration = 6.0f;
    bool Outline = false;
    glm::vec4 OutlineColor{1.0f, 0.0f, 0.0f, 1.0f};
    bool AutoLaunch = false;

    virtual ~BaseBuff() = default;

    void Load(const nlohmann::json& fields);
    void Start() override;
    void Update() override;
    void OnDisable() override;

    /// Starts the modifier: pushes the outline colour (adding the character's outline when missing),
    /// runs the begin step, marks it running with a timer of `Duration` and enables it.
    void Launch();
    bool IsRunning() const { return _isRunning; }
    float TimeLeft() const { return _timer; }

protected:
    /// Applies the change.
    virtual void OnBegin() {}
    /// Gives the change back.
    virtual void OnEnd() {}

private:
    bool _isRunning = false;
    float _timer = 0.0f;
};

}  // namespace game
