/*
 * Closes the scene-switch overlay in two stages: an event stamps the time and starts the exit
 * clip, then Update compares that stamp with the clock until the node can be switched off.
 */
#include "game/screens/ChangeScenesLoading.h"

#include "engine/anim/Animation.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"

namespace game {

void ChangeScenesLoading::Awake() {
    EventDispatcher::AddEventListener(Texts::EventCloseChangeScenesLoading, this,
                                      &ChangeScenesLoading::OnCloseChangeScenesLoading);
    listening_ = true;
}

void ChangeScenesLoading::OnDestroy() {
    // If Awake never ran, there is no listener to remove.
    if (!listening_) return;
    EventDispatcher::RemoveEventListener(Texts::EventCloseChangeScenesLoading, this,
                                         &ChangeScenesLoading::OnCloseChangeScenesLoading);
}

void ChangeScenesLoading::OnCloseChangeScenesLoading() {
    closeTime = engine::Time::UnscaledTime();
    if (engine::Animation* animation = Animation.Get()) animation->Play("ChangeScenesLoadingOut");
    isWatingClose = true;
}

void ChangeScenesLoading::Update() {
    // With closeTimer 0.3 and a close event at 10.0, the node is still active at 10.2 and goes in
    // the first update at or past 10.3.
    if (!isWatingClose || engine::Time::UnscaledTime() - closeTime < closeTimer) return;
    // Cleared with the hiding, so an overlay shown again later is not hidden at once by the old
    // time stamp.
    isWatingClose = false;
    GetNode()->SetActive(false);
}

void ChangeScenesLoading::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Animation", Animation);
    engine::FieldReader::Read(fields, "closeTimer", closeTimer);
}

}  // namespace game
