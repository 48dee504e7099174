#pragma once

#include <glm/vec4.hpp>
#include <vector>

#include "engine/scene/Component.h"

namespace game {

/// A character's outline: a stack of colours that timed modifiers push and pop, so overlapping ones
/// show the latest colour and give the earlier one back when it ends. Drawn while the stack holds one.
class CharacterOutline : public engine::ComponentOf<CharacterOutline> {
public:
    /// Shows the colour on top of the others.
    void Push(glm::vec4 color);
    /// Takes the latest entry of that colour off the stack (nothing when it holds none).
    void Pop(glm::vec4 color);
    /// The outline shows.
    bool IsShown() const { return !colors_.empty(); }
    /// The colour shown; transparent when none.
    glm::vec4 Color() const { return colors_.empty() ? glm::vec4(0.0f) : colors_.back(); }
    int Count() const { return static_cast<int>(colors_.size()); }

private:
    std::vector<glm::vec4> colors_;
};

}  // namespace game
