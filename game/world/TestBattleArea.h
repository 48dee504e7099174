#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace game {

/// A developer hook that forces the battle's first area: a text input of a test scene is bound to
/// `OnBattleAreaChanged`. The text, upper-cased, is cut at its first "F": "AB12F3" gives area "AB12" and
/// zone list "F3", and the battle world starts there unless the map names its own start area. A text
/// without an "F", or one that begins with it, clears the override.
///
/// Template fields: none.
class TestBattleArea : public engine::ComponentOf<TestBattleArea> {
public:
    /// Also reachable as the message "OnBattleAreaChanged" (a text input's listener).
    TestBattleArea();
    void OnBattleAreaChanged(const std::string& text);
};

}  // namespace game
