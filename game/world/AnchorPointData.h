#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/world/ZoneTemplateInfoList.h"

namespace game {

/// The areas of a map's anchor data: area keys and their zone lists, parallel lists of equal length.
class AnchorPointData {
public:
    std::vector<std::string> Names;
    std::vector<std::shared_ptr<ZoneTemplateInfoList>> InfoLists;
};

}  // namespace game
