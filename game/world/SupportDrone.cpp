/*
 * Runs one supply visit as two timed sequences, with visit_ recording the stage. Init starts the
 * flight in, whose last step raises the area-clear event; the shop's close event then starts the
 * flight out, which ends in endVisit. Both event handlers check visit_ first, so events that do
 * not fit the stage are ignored. The tint fade runs outside the sequences: a callback only records
 * its start time, and Update does the blending. Awake must run before the first Init, because it
 * reads the tint that endVisit restores.
 */
#include "game/world/SupportDrone.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Quat.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "engine/tween/Tween.h"
#include "game/actors/Actor.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

namespace {

const std::string kTintColor = "_TintColor";
/// Each flight, in and out.
constexpr float kFlightSeconds = 2.0f;
/// The box part fades out over this long once the box opens.
constexpr float kFadeSeconds = 0.1f;
/// From the box effect to the shop.
constexpr float kShopDelaySeconds = 0.6f;
/// From the box closing to the battle going on.
constexpr float kCloseSeconds = 0.3f;
/// Game time is summed frame by frame: a time within this of its mark counts as reached.
constexpr float kTimeTolerance = 1e-4f;

/// The position of the point, else of the player, else where the drone stands.
glm::vec3 PointOrPlayer(const engine::Handle<engine::Node>& point, const GameWorld* world,
                        glm::vec3 fallback) {
    // A point that is unset or whose node is gone falls through to the player, and without a world
    // or player to the fallback.
    if (const engine::Node* node = point.Get()) return node->Position();
    if (const Actor* player = world ? world->CurrentPlayer.Get() : nullptr)
        return player->GetNode()->Position();
    return fallback;
}

}  // namespace

// sequence_, visit_ and listening_ are left out and start at their defaults, so a copy does not
// unsubscribe listeners it never added. A new member has to be added to this list by hand, or
// copies get its default value.
SupportDrone::SupportDrone(const SupportDrone& other)
    : engine::ComponentOf<SupportDrone>(other),
      ChestOpenAnim(other.ChestOpenAnim),
      ChestEffect(other.ChestEffect),
      ChangeAlphaRnderer(other.ChangeAlphaRnderer),
      beginPos(other.beginPos),
      stopPos(other.stopPos),
      defaultMatColor(other.defaultMatColor),
      zeroAlphaColor(other.zeroAlphaColor),
      colorLerp(other.colorLerp),
      startChangeToZeroTime(other.startChangeToZeroTime),
      changeColorToZero(other.changeColorToZero) {
    // A copy runs no flight of the original and subscribes on its own once awake.
}

void SupportDrone::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "ChestOpenAnim", ChestOpenAnim);
    engine::FieldReader::Read(fields, "ChestEffect", ChestEffect);
    engine::FieldReader::Read(fields, "ChangeAlphaRnderer", ChangeAlphaRnderer);
}

void SupportDrone::Awake() {
    EventDispatcher::AddEventListener(Texts::EventCloseAreaClear, this, &SupportDrone::OnBattleShopClose);
    EventDispatcher::AddEventListener(Texts::EventOnExitBattle, this, &SupportDrone::onExitBattle);
    listening_ = true;
    // Without a renderer or material, defaultMatColor keeps its earlier value.
    if (engine::MeshRenderer* renderer = ChangeAlphaRnderer.Get()) {
        if (const engine::Material* material = renderer->GetMaterial())
            defaultMatColor = material->GetColor(kTintColor);
    }
    // Keeps the red, green and blue of the default, so the blend in Update changes alpha alone.
    zeroAlphaColor = glm::vec4(defaultMatColor.r, defaultMatColor.g, defaultMatColor.b, 0.0f);
    colorLerp = defaultMatColor;
}

void SupportDrone::OnDestroy() {
    // Comes first because the sequence's callbacks hold a pointer to this drone and must not run
    // after it is gone.
    sequence_.Kill();
    if (!listening_) return;
    EventDispatcher::RemoveEventListener(Texts::EventCloseAreaClear, this, &SupportDrone::OnBattleShopClose);
    EventDispatcher::RemoveEventListener(Texts::EventOnExitBattle, this, &SupportDrone::onExitBattle);
    listening_ = false;
}

void SupportDrone::setTint(glm::vec4 color) {
    engine::MeshRenderer* renderer = ChangeAlphaRnderer.Get();
    if (!renderer) return;
    if (engine::Material* material = renderer->GetMaterial()) material->SetColor(kTintColor, color);
}

void SupportDrone::play(const char* clip) {
    if (engine::Animation* animation = ChestOpenAnim.Get()) animation->Play(clip);
}

void SupportDrone::Init() {
    // A pooled drone may be started again, so leftovers of an earlier visit are dropped before new
    // positions are taken.
    sequence_.Kill();
    changeColorToZero = false;
    GameWorld* world = GameWorld::Instance;
    engine::Node* node = GetNode();
    beginPos = PointOrPlayer(world ? world->SupportDroneSpawnPoint : engine::Handle<engine::Node>(), world,
                             node->Position());
    stopPos = PointOrPlayer(world ? world->SupportDroneStopPoint : engine::Handle<engine::Node>(), world,
                            node->Position());
    node->SetPosition(beginPos);
    // With both ends at the same place, as when each falls back to the player, there is no
    // direction to look in and the rotation is kept.
    if (glm::length(stopPos - beginPos) > 1e-4f) node->LookAt(stopPos, glm::vec3(0.0f, 1.0f, 0.0f));
    visit_ = Visit::FlyingIn;

    // Counted from Init, the box opens at 2.0 s, the effect shows at 2.1 s and the shop event is
    // raised at 2.7 s.
    sequence_ = engine::Sequence::Create();
    sequence_.Append(engine::Tween::Move(node, stopPos, kFlightSeconds).SetEase(engine::Ease::OutSine));
    sequence_.AppendCallback([this] {
        play("Box_Open");
        // Update measures the fade from this moment, so the interval appended next only holds the
        // effect back for the same length of time.
        startChangeToZeroTime = GameHelper::GameTime();
        changeColorToZero = true;
    });
    sequence_.AppendInterval(kFadeSeconds);
    sequence_.AppendCallback([this] {
        if (engine::Node* effect = ChestEffect.Get()) effect->SetActive(true);
    });
    sequence_.AppendInterval(kShopDelaySeconds);
    sequence_.AppendCallback([this] {
        // The shop may close within the event: the drone hovers before it is raised.
        visit_ = Visit::Hovering;
        EventDispatcher::TriggerEvent(Texts::EventOnAreaClear);
    });
    sequence_.SetLink(node);
}

void SupportDrone::OnBattleShopClose() {
    if (visit_ != Visit::Hovering || !GetNode()->ActiveInHierarchy()) return;
    // Set before anything else happens, so a second close event during the flight out is refused
    // by the check above.
    visit_ = Visit::Leaving;
    if (engine::Node* effect = ChestEffect.Get()) effect->SetActive(false);
    play("Box_Close");
    // May run inside the last callback of the very sequence being killed, when the shop closes
    // within the event.
    sequence_.Kill();
    sequence_ = engine::Sequence::Create();
    sequence_.AppendInterval(kCloseSeconds);
    // Captures nothing and looks the world up when it runs, since the world present now may be
    // gone 0.3 s later.
    sequence_.AppendCallback([] {
        if (GameWorld* world = GameWorld::Instance) world->IsSupporting = false;
    });
    // Starts once the 0.3 s pause is over, so the visit ends 2.3 s after the shop closes.
    sequence_.Append(engine::Tween::Move(GetNode(), beginPos, kFlightSeconds).SetEase(engine::Ease::OutSine));
    sequence_.AppendCallback([this] { endVisit(); });
    sequence_.SetLink(GetNode());
}

// Shared end of a normal visit and of one cut short. The fade is stopped before the tint is
// restored, otherwise the next Update would fade it again. The tint has to be put back here
// because Init does not reset it for the next visit.
void SupportDrone::endVisit() {
    visit_ = Visit::None;
    changeColorToZero = false;
    setTint(defaultMatColor);
    if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), 0.0f);
}

void SupportDrone::onExitBattle() {
    if (visit_ == Visit::None || !GetNode()->ActiveInHierarchy()) return;
    // Drops the steps still waiting, so neither the shop event nor the flight's own endVisit comes
    // after the one below.
    sequence_.Kill();
    if (engine::Node* effect = ChestEffect.Get()) effect->SetActive(false);
    endVisit();
}

void SupportDrone::Update() {
    if (changeColorToZero) {
        const float t = GameHelper::GameTime() - startChangeToZeroTime;
        // The tolerance makes a sum of frame times such as 0.09995 count as the full 0.1 s. The
        // exact end colour is then set, so no trace of alpha remains.
        if (t >= kFadeSeconds - kTimeTolerance) {
            setTint(zeroAlphaColor);
            changeColorToZero = false;
        } else if (ChangeAlphaRnderer.Get()) {
            // Linear blend: 0.05 s into the fade, a default alpha of 1 has dropped to 0.5.
            colorLerp = defaultMatColor + (zeroAlphaColor - defaultMatColor) * (t / kFadeSeconds);
            setTint(colorLerp);
        }
    }
    GameWorld* world = GameWorld::Instance;
    const engine::Camera* camera = world ? world->MainCamera() : nullptr;
    if (!camera) return;
    engine::Node* node = GetNode();
    // Points from the camera to the drone, so looking along it turns the drone's back to the
    // camera. This replaces the heading Init set, whenever there is a camera.
    glm::vec3 away = node->Position() - camera->GetNode()->Position();
    away.y = 0.0f;
    // Directly above or below the camera nothing is left once the height is dropped, and
    // normalizing a zero vector would give invalid numbers.
    if (glm::length(away) > 1e-4f) node->SetRotation(engine::Quat::LookRotation(glm::normalize(away)));
}

}  // namespace game
