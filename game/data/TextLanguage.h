#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

/// Put on a UI text whose content is fixed in the design: localises it once, on its first frame.
class TextLanguage : public engine::ComponentOf<TextLanguage> {
public:
    /// The text component of this node, found when the component wakes.
    engine::Text* text = nullptr;

    void Awake() override;
    void Start() override;

    /// Registers "TextLanguage" and "ImageLanguage" for templates and scene files.
    static void RegisterComponentTypes();
};

/// Put on a UI image whose sprite carries writing: swaps it once, on its first frame, for the language's.
class ImageLanguage : public engine::ComponentOf<ImageLanguage> {
public:
    /// The image component of this node, found when the component wakes.
    engine::Image* image = nullptr;

    void Awake() override;
    void Start() override;
};

}  // namespace game
