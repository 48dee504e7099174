#pragma once

#include <memory>

#include "game/data/ActorInfo.h"

namespace game::test {

/// A record with nothing but health (the test templates' 100): a record without health gives its
/// character 1 with a warning.
inline std::shared_ptr<ActorInfo> PlainRecord(int hp = 100) {
    auto info = std::make_shared<ActorInfo>();
    info->HP = hp;
    return info;
}

}  // namespace game::test
