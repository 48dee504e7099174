#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>

namespace engine {
class Image;
class Node;
class Text;
struct Sprite;
}  // namespace engine

namespace game {

/// Localisation of texts, images and whole UI trees through the tables of GameDataManager, and the
/// exact comparisons the game's code uses on floats.
class Extensions {
public:
    /// The text of the current language for a source text (`GameDataManager::GetText`).
    static std::string ToLocale(const std::string& text);
    /// Localises a text component: its text is replaced when the lookup changes it.
    static void ToLocale(engine::Text& text);
    /// Localises an image: its sprite is swapped for the language's one when the image table names another
    /// sprite (none when the language atlas lacks it).
    static void ToLocale(engine::Image& image);
    /// Localises every text component in the node and below, inactive ones included.
    static void ToLocale(engine::Node& btn);
    /// The language's sprite for a sprite, or the sprite itself when the image table does not rename it.
    static std::shared_ptr<const engine::Sprite> GetLocale(
        const std::shared_ptr<const engine::Sprite>& sprite);
    /// True when left - right lies in [-e, e) for the smallest positive float e: in practice when equal.
    static bool Approximately(float left, float right);
    /// Approximately for every component pair.
    static bool Approximately(const glm::vec3& left, const glm::vec3& right);
    /// Approximately for every component pair.
    static bool Approximately(const glm::vec4& left, const glm::vec4& right);
};

}  // namespace game
