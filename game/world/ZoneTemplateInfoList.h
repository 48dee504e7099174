#pragma once

#include <memory>
#include <vector>

#include "game/world/ZoneTemplateInfo.h"

namespace game {

/// The zones of one area, in order.
class ZoneTemplateInfoList {
public:
    std::vector<std::shared_ptr<ZoneTemplateInfo>> Infos;
};

}  // namespace game
