#pragma once

#include "engine/scene/Component.h"

namespace game {

/// A camera switch volume of a zone. So far a marker the zone's points list and switch off; the camera
/// change it makes comes with the scene mechanisms.
class CameraSwitcher : public engine::ComponentOf<CameraSwitcher> {};

}  // namespace game
