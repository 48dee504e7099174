#pragma once

#include "game/combat/BaseGun.h"

namespace game {

/// The game's gun. Its magazine, reserve, loading, buffs and attachments come with the combat work.
class Gun : public engine::ComponentOf<Gun, BaseGun> {};

}  // namespace game
