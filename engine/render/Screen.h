#pragma once

namespace engine {

/// The screen the game draws to: 1080 x 1920 portrait when headless.
class Screen {
public:
    /// Width of the headless screen.
    static constexpr int DefaultWidth = 1080;
    /// Height of the headless screen.
    static constexpr int DefaultHeight = 1920;

    /// Screen width in pixels.
    static int Width();
    /// Screen height in pixels.
    static int Height();
    /// Sets the screen size (values below 1 become 1).
    static void SetSize(int width, int height);
    /// Back to 1080 x 1920.
    static void Reset();
};

}  // namespace engine
