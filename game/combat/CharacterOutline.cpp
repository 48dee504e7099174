/*
 * Keeps the outline colours as a stack whose entries can also leave from the middle.
 */
#include "game/combat/CharacterOutline.h"

namespace game {

void CharacterOutline::Push(glm::vec4 color) {
    colors_.push_back(color);
}

void CharacterOutline::Pop(glm::vec4 color) {
    for (auto it = colors_.rbegin(); it != colors_.rend(); ++it) {
        if (*it == color) {
            // A reverse iterator's base() points one element past it, so stepping on first gives
            // the matched entry.
            colors_.erase(std::next(it).base());
            return;
        }
    }
}

}  // namespace game
