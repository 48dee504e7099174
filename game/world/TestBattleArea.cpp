/*
 * Turns typed text into a start-area override on the game world, reached by a direct call or by
 * message name.
 */
#include "game/world/TestBattleArea.h"

#include <cctype>

#include "game/world/GameWorld.h"

namespace game {

TestBattleArea::TestBattleArea() {
    RegisterMessage("OnBattleAreaChanged", &TestBattleArea::OnBattleAreaChanged);
}

void TestBattleArea::OnBattleAreaChanged(const std::string& text) {
    GameWorld* world = GameWorld::Instance;
    if (!world) return;
    std::string upper = text;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t cut = upper.find('F');
    const std::string area = cut == std::string::npos ? upper : upper.substr(0, cut);
    const std::string zones = cut == std::string::npos ? std::string() : upper.substr(cut);
    if (area.empty() || zones.empty()) {
        // Only the flag is cleared; the area and zone texts keep their last values.
        world->AssignFirstArea = false;
        return;
    }
    world->AssignAreaA = area;
    world->AssignAreaF = zones;
    world->AssignFirstArea = true;
}

}  // namespace game
