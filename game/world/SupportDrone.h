#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/anim/Animation.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/tween/Sequence.h"

namespace game {

/// The supply drone that flies in between waves ("Units/SupportDrone", pooled). The wave loop sets the
/// world's `IsSupporting`, takes the drone from the pool and calls `Init`: it flies from the zone's drone
/// spawn point to its stop point in 2 s, opens its box (the box part's "_TintColor" fades to alpha 0 over
/// 0.1 s), shows the box effect and, 0.7 s after arriving, raises "EventOnAreaClear", on which the HUD
/// opens the area-clear shop. When the shop closes ("EventCloseAreaClear") it closes its box, 0.3 s later
/// clears `IsSupporting` so that the battle goes on, flies back in 2 s, restores the tint and returns to
/// its pool. Without zone points both ends of the flight are the player's position. Every frame it faces
/// away from the battle camera on the horizontal plane. Timers run on game time.
///
/// The subscription to "EventCloseAreaClear" is made once per instance and kept while it waits in the
/// pool. Mended: a close is answered only while the drone hovers with its shop open, so a close heard by a
/// pooled drone, or one that comes while the drone is still flying in or already leaving, changes nothing
/// (the flag is the wave loop's, the flight its own); a drone still out when the battle is left
/// ("EventOnExitBattle") goes back to its pool at once, tint restored, and raises nothing.
///
/// Template fields: "ChestOpenAnim" (the `Animation` with the clips "Box_Open" and "Box_Close"; may be
/// absent), "ChestEffect" (child object), "ChangeAlphaRnderer" (a `MeshRenderer` whose material has
/// "_TintColor"; may be absent).
class SupportDrone : public engine::ComponentOf<SupportDrone> {
public:
    /// Plays "Box_Open" and "Box_Close"; may be absent.
    engine::Handle<engine::Animation> ChestOpenAnim;
    /// Shown while the box is open.
    engine::Handle<engine::Node> ChestEffect;
    /// The part whose material tint fades out when the box opens; may be absent.
    engine::Handle<engine::MeshRenderer> ChangeAlphaRnderer;
    /// Where the flight starts and ends, and where the drone hovers.
    glm::vec3 beginPos{0.0f};
    glm::vec3 stopPos{0.0f};
    /// The material's "_TintColor" as created, the same with alpha 0, and the current faded colour.
    glm::vec4 defaultMatColor{1.0f};
    glm::vec4 zeroAlphaColor{1.0f, 1.0f, 1.0f, 0.0f};
    glm::vec4 colorLerp{1.0f};
    /// Game time at which the fade started, and whether it runs.
    float startChangeToZeroTime = 0.0f;
    bool changeColorToZero = false;

    SupportDrone() = default;
    SupportDrone(const SupportDrone& other);

    /// Subscribes to the shop's close and reads the tint.
    void Awake() override;
    /// Unsubscribes.
    void OnDestroy() override;
    /// The fade step and the facing.
    void Update() override;

    /// The flight in, from the zone's drone spawn point to its stop point.
    void Init();
    /// "EventCloseAreaClear": the box closes, the battle goes on and the drone flies back to its pool.
    void OnBattleShopClose();

    void Load(const nlohmann::json& fields);

private:
    enum class Visit { None, FlyingIn, Hovering, Leaving };

    void setTint(glm::vec4 color);
    void play(const char* clip);
    void onExitBattle();
    void endVisit();

    engine::Sequence sequence_;
    Visit visit_ = Visit::None;
    bool listening_ = false;
};

}  // namespace game
