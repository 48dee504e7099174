/*
 * Runs on/off switches and the groups that tie them together. Clicks and both setters go through
 * Set, which checks the group's rule, stores the value, updates the check mark and then calls the
 * listeners. OnEnable and SetGroup register a toggle with its group, and OnDisable takes it out.
 * When a toggle goes on, the group switches the others off through their own SetIsOn, so their
 * listeners run before those of the new one.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

#include "engine/template/FieldReader.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* group = group_.Get();
    // The last toggle that is on in a group refuses to go off; a disabled toggle is not held to
    // this.
    if (!on && group && !group->allowSwitchOff && IsActiveAndEnabled() && group->ActiveToggles().size() <= 1)
        return;
    // Stored before the group is told, so listeners of the toggles going off already see this one
    // on.
    isOn_ = on;
    if (on && group && IsActiveAndEnabled()) group->NotifyToggleOn(*this);
    ShowGraphic();
    if (notify) onValueChanged.Invoke(*this, isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* check = graphic.Get()) check->SetTint(glm::vec4(1.0f, 1.0f, 1.0f, isOn_ ? 1.0f : 0.0f));
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get()) old->Unregister(*this);
    group_ = group;
    if (group && IsActiveAndEnabled()) {
        group->Register(*this);
        if (isOn_) group->NotifyToggleOn(*this);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* group = group_.Get()) {
        group->Register(*this);
        if (isOn_) group->NotifyToggleOn(*this);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* group = group_.Get()) group->Unregister(*this);
}

void Toggle::Load(const nlohmann::json& fields) {
    LoadSelectable(fields);
    // Writes the field directly, past Set: no listener runs, and OnEnable brings the group and
    // check mark in line.
    FieldReader::Read(fields, "isOn", isOn_);
    FieldReader::Read(fields, "graphic", graphic);
    FieldReader::Read(fields, "group", group_);
    onValueChanged.messages = MessageListener::LoadList(fields, "onValueChanged");
}

bool ToggleGroup::AnyTogglesOn() const {
    return !ActiveToggles().empty();
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (Toggle* toggle : toggles_) {
        if (toggle->IsOn()) on.push_back(toggle);
    }
    return on;
}

void ToggleGroup::SetAllTogglesOff() {
    const bool allowed = allowSwitchOff;
    // Lifted for the loop because Set would otherwise refuse the last toggle that is on.
    allowSwitchOff = true;
    for (Toggle* toggle : ActiveToggles()) toggle->SetIsOn(false);
    allowSwitchOff = allowed;
}

void ToggleGroup::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "allowSwitchOff", allowSwitchOff);
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) toggles_.push_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
    std::erase(toggles_, &toggle);
}

void ToggleGroup::NotifyToggleOn(Toggle& on) {
    // Walks a copy, since a listener run by SetIsOn may enable or disable toggles and so change
    // toggles_.
    for (Toggle* toggle : std::vector<Toggle*>(toggles_)) {
        if (toggle != &on && toggle->IsOn()) {
            const bool allowed = allowSwitchOff;
            allowSwitchOff = true;
            toggle->SetIsOn(false);
            allowSwitchOff = allowed;
        }
    }
}

}  // namespace engine
