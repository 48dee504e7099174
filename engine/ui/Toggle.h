#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Toggle;

/// Keeps at most one of its toggles on (exactly one unless switching off is allowed).
class ToggleGroup : public ComponentOf<ToggleGroup> {
public:
    /// Whether the toggle that is on may be switched off, leaving none on.
    bool allowSwitchOff = false;

    /// True when a toggle of the group is on.
    bool AnyTogglesOn() const;
    /// The toggles that are on.
    std::vector<Toggle*> ActiveToggles() const;
    /// Switches every toggle of the group off (when switching off is allowed).
    void SetAllTogglesOff();

    void Load(const nlohmann::json& fields);

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void NotifyToggleOn(Toggle& toggle);
    std::vector<Toggle*> toggles_;  // registered while enabled
};

/// An on/off switch: a click flips it (a toggle of a group that allows no switching off stays on); its
/// graphic (the check mark) shows only while it is on.
class Toggle : public ComponentOf<Toggle, Selectable>, public IPointerClickHandler {
public:
    /// Called with the new value whenever it changes.
    UiEvent<bool> onValueChanged;
    /// The check mark (shown while on).
    Handle<Graphic> graphic;

    /// True while on.
    bool IsOn() const { return isOn_; }
    /// Switches on or off and tells the listeners when it changed.
    void SetIsOn(bool on);
    /// Switches without telling the listeners.
    void SetIsOnWithoutNotify(bool on);
    /// The group this toggle belongs to (null when none).
    ToggleGroup* Group() const { return group_.Get(); }
    /// Joins a group (null leaves it).
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;
    void OnEnable() override;
    void OnDisable() override;
    /// Reads the selectable fields, "isOn", "graphic" and "group" (reference fields) and "onValueChanged"
    /// (message listeners, sent without argument).
    void Load(const nlohmann::json& fields);

private:
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool isOn_ = true;
    Handle<ToggleGroup> group_;
};

}  // namespace engine
