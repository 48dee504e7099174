#include "game/world/BossShowHideGameObjects.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/template/FieldReader.h"

namespace game {

void BossShowHideGameObjects::Load(const nlohmann::json& fields) {
    auto list = fields.find("HideGameObjects");
    if (list == fields.end() || list->is_null()) return;
    if (!list->is_array()) {
        engine::Log::Warning(
            "Field 'HideGameObjects' of BossShowHideGameObjects in '{}' is not a list; it is "
            "left empty",
            engine::FieldReader::CurrentSource());
        return;
    }
    // Each entry is its own reference field, resolved once the tree or scene is built: the list is sized
    // first so the handles keep their places until then.
    HideGameObjects.assign(list->size(), engine::Handle<engine::Node>());
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string key = "HideGameObjects[" + std::to_string(i) + "]";
        engine::FieldReader::Read(nlohmann::json{{key, (*list)[i]}}, key, HideGameObjects[i]);
    }
}

void BossShowHideGameObjects::SetAll(bool active) {
    for (const auto& handle : HideGameObjects)
        if (engine::Node* node = handle.Get()) node->SetActive(active);
}

void BossShowHideGameObjects::Show() {
    SetAll(true);
}

void BossShowHideGameObjects::Hide() {
    SetAll(false);
}

}  // namespace game
