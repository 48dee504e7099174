/*
 * Swaps texts and sprites for their versions in the current language and compares floats almost
 * exactly. A text goes through GetText; a sprite goes by its name through GetImage, and only a
 * changed name leads on to LanguageSprite, which asks the loaded atlas. A lookup that finds
 * nothing gives back its key, so content without a translation keeps its text or sprite.
 */
#include "game/data/Extensions.h"

#include <limits>

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/GameDataManager.h"

namespace game {

namespace {

// The sprite the language atlas gives for a localised name; none when the atlas lacks it, the original
// when no atlas is loaded.
std::shared_ptr<const engine::Sprite> LanguageSprite(const std::string& name,
                                                     const std::shared_ptr<const engine::Sprite>& sprite) {
    std::optional<engine::Sprite> current;
    if (sprite) current = *sprite;
    std::optional<engine::Sprite> found = GameDataManager::GetSprite(name, current);
    if (!found) return nullptr;
    // Without an atlas GetSprite only hands back the copy it was given, so the original pointer is
    // returned and no duplicate sprite is made.
    if (!GameDataManager::langAtlas) return sprite;
    return std::make_shared<const engine::Sprite>(std::move(*found));
}

}  // namespace

std::string Extensions::ToLocale(const std::string& text) {
    return GameDataManager::GetText(text);
}

void Extensions::ToLocale(engine::Text& text) {
    std::string localised = GameDataManager::GetText(text.GetText());
    if (localised != text.GetText()) text.SetText(std::move(localised));
}

void Extensions::ToLocale(engine::Image& image) {
    const std::shared_ptr<const engine::Sprite> sprite = image.GetSprite();
    std::string name = sprite ? sprite->name : std::string();
    std::string localised = GameDataManager::GetImage(name);
    if (localised != name) image.SetSprite(LanguageSprite(localised, sprite));
}

void Extensions::ToLocale(engine::Node& btn) {
    for (engine::Text* text : btn.GetComponentsInChildren<engine::Text>(true))
        text->SetText(GameDataManager::GetText(text->GetText()));
}

std::shared_ptr<const engine::Sprite> Extensions::GetLocale(
    const std::shared_ptr<const engine::Sprite>& sprite) {
    if (!sprite) return sprite;
    std::string localised = GameDataManager::GetImage(sprite->name);
    if (localised == sprite->name) return sprite;
    return LanguageSprite(localised, sprite);
}

bool Extensions::Approximately(float left, float right) {
    const float epsilon = std::numeric_limits<float>::denorm_min();
    float difference = left - right;
    // Distinct floats differ by at least epsilon, so a difference of +epsilon fails while -epsilon
    // still passes. NaN fails both tests, and so do two equal infinities, whose difference is NaN.
    return difference < epsilon && difference >= -epsilon;
}

bool Extensions::Approximately(const glm::vec3& left, const glm::vec3& right) {
    return Approximately(left.x, right.x) && Approximately(left.y, right.y) && Approximately(left.z, right.z);
}

bool Extensions::Approximately(const glm::vec4& left, const glm::vec4& right) {
    return Approximately(left.x, right.x) && Approximately(left.y, right.y) &&
           Approximately(left.z, right.z) && Approximately(left.w, right.w);
}

}  // namespace game
