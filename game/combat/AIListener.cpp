/*
 * Passes alerts on to the components of one object: Awake collects the listeners, enabling and
 * disabling enter and remove the object in AIListeners, and Hear calls the collected listeners in
 * turn.
 */
#include "game/combat/AIListener.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"
#include "game/combat/AIListeners.h"
#include "game/combat/IAlertListener.h"

namespace game {

void AIListener::Load(const nlohmann::json& fields) {
    engine::FieldReader::Read(fields, "Hearing", Hearing);
    // Written as a negated comparison so that NaN is rejected too, since every comparison with NaN
    // is false. A value of -0.5 logs the warning and becomes 1; 0 is accepted.
    if (!(Hearing >= 0.0f)) {
        engine::Log::Warning("AIListener field 'Hearing' must be 0 or more; 1 is kept");
        Hearing = 1.0f;
    }
}

void AIListener::Awake() {
    // The list is built once and holds plain pointers, so a listener component added later is not
    // heard, and one removed before this component would leave a dangling pointer.
    _listeners.clear();
    const engine::Node* node = GetNode();
    for (int i = 0; i < node->ComponentCount(); ++i) {
        if (auto* listener = dynamic_cast<IAlertListener*>(node->ComponentAtIndex(i)))
            _listeners.push_back(listener);
    }
}

void AIListener::OnEnable() {
    AIListeners::Add(this);
}

void AIListener::OnDisable() {
    AIListeners::Remove(this);
}

void AIListener::Hear(const GeneratedAlert& alert) {
    for (IAlertListener* listener : _listeners) listener->OnAlert(alert);
}

}  // namespace game
