/*
 * Holds one screen size shared by the whole process, starting at the default, with both sides kept
 * at 1 or more.
 */
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {

namespace {
int width = Screen::DefaultWidth;
int height = Screen::DefaultHeight;
}  // namespace

int Screen::Width() {
    return width;
}

int Screen::Height() {
    return height;
}

void Screen::SetSize(int w, int h) {
    width = std::max(1, w);
    height = std::max(1, h);
}

void Screen::Reset() {
    SetSize(DefaultWidth, DefaultHeight);
}

}  // namespace engine
