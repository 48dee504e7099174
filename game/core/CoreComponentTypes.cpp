/*
 * Links the type names used in templates and scene files to the component classes of the core
 * services. Each Register call ties one name to one class, and some also pass a loader that copies
 * template fields into the new component. It has to run before a template or scene that uses these
 * names is read.
 */
#include "game/core/CoreComponentTypes.h"

#include <nlohmann/json.hpp>

#include "engine/template/ComponentRegistry.h"
#include "engine/template/FieldReader.h"
#include "game/core/ads/AdRewardSlot.h"
#include "game/core/ads/AdSdkEvents.h"
#include "game/core/audio/AudioController.h"
#include "game/core/audio/AudioManager.h"
#include "game/core/audio/BGMusic.h"
#include "game/core/audio/SoundFxManager.h"
#include "game/core/feedback/EasyCameraShaker.h"
#include "game/core/feedback/EasyDiamondMove.h"
#include "game/core/feedback/EasyUIShaker.h"

namespace game {

void CoreComponentTypes::Register() {
    using engine::ComponentRegistry;
    using engine::FieldReader;
    // The strings are the names that data files use, so renaming one breaks the templates that
    // mention it.
    ComponentRegistry::Register<AudioController>("AudioController");
    ComponentRegistry::Register<AudioManager>("AudioManager");
    ComponentRegistry::Register<SoundFxManager>("SoundFxManager");
    ComponentRegistry::Register<BGMusic>("BGMusic");
    // The loader gets the component and its template fields, and each key matches the member it
    // fills. A new tunable member needs a line here before templates can set it.
    ComponentRegistry::Register<EasyCameraShaker>(
        "EasyCameraShaker", [](EasyCameraShaker& shaker, const nlohmann::json& fields) {
            FieldReader::Read(fields, "Camera", shaker.Camera);
            FieldReader::Read(fields, "ShakeDuration", shaker.ShakeDuration);
            FieldReader::Read(fields, "ShakeLevel", shaker.ShakeLevel);
            FieldReader::Read(fields, "ShakeLimit", shaker.ShakeLimit);
        });
    ComponentRegistry::Register<EasyUIShaker>(
        "EasyUIShaker", [](EasyUIShaker& shaker, const nlohmann::json& fields) {
            FieldReader::Read(fields, "ShakeDuration", shaker.ShakeDuration);
            FieldReader::Read(fields, "ShakeLevel", shaker.ShakeLevel);
        });
    ComponentRegistry::Register<EasyDiamondMove>("EasyDiamondMove");
    // The slot id is the product's, the same for every slot object: the field sets the shared value.
    ComponentRegistry::Register<AdRewardSlot>(
        "AdRewardSlot", [](AdRewardSlot&, const nlohmann::json& fields) {
            // The component parameter is unnamed because the target is static, so a later slot's
            // field overwrites an earlier one's.
            FieldReader::Read(fields, "RewardCodeId", AdRewardSlot::RewardCodeId);
        });
    ComponentRegistry::Register<AdSdkEvents>("AdSdkEvents");
}

}  // namespace game
