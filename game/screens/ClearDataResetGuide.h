#pragma once

#include "engine/scene/Component.h"

namespace game {

/// The developers' data-wipe button: deletes the saved state and starts the current scene again, with the
/// tutorial switched back on.
class ClearDataResetGuide : public engine::ComponentOf<ClearDataResetGuide> {
public:
    ClearDataResetGuide();

    /// The wipe: every key of the settings store goes, the profile reloads with its defaults, and the
    /// active scene loads again.
    void OnClickClear();
};

}  // namespace game
