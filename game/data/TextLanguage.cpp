/*
 * Localises a node's text or image once: Awake looks up the component and Start hands it to
 * Extensions::ToLocale, so Awake must run first.
 */
#include "game/data/TextLanguage.h"

#include "engine/template/ComponentRegistry.h"
#include "game/data/Extensions.h"

namespace game {

void TextLanguage::Awake() {
    text = GetNode()->GetComponent<engine::Text>();
}

void TextLanguage::Start() {
    // A node without a text component is left alone.
    if (text != nullptr) Extensions::ToLocale(*text);
}

void TextLanguage::RegisterComponentTypes() {
    engine::ComponentRegistry::Register<TextLanguage>("TextLanguage");
    engine::ComponentRegistry::Register<ImageLanguage>("ImageLanguage");
}

void ImageLanguage::Awake() {
    image = GetNode()->GetComponent<engine::Image>();
}

void ImageLanguage::Start() {
    if (image != nullptr) Extensions::ToLocale(*image);
}

}  // namespace game
