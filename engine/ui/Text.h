#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

/// A text label. The string is kept verbatim, rich-text tags included; measuring skips the tags when rich
/// text is on. Headless measuring uses a simple font metric: a character below U+1100 advances half the
/// font size, a wider one (CJK, Hangul, kana) the whole size; a line is the font size times the line
/// spacing high. Words wrap at spaces, wide characters anywhere.
class Text : public ComponentOf<Text, Graphic> {
public:
    /// Where the text sits in its rectangle.
    enum class Anchor {
        UpperLeft = 0,
        UpperCenter = 1,
        UpperRight = 2,
        MiddleLeft = 3,
        MiddleCenter = 4,
        MiddleRight = 5,
        LowerLeft = 6,
        LowerCenter = 7,
        LowerRight = 8,
    };
    /// What happens to text wider than the rectangle.
    enum class HorizontalOverflow { Wrap = 0, Overflow = 1 };
    /// What happens to text higher than the rectangle.
    enum class VerticalOverflow { Truncate = 0, Overflow = 1 };

    /// The string, verbatim.
    const std::string& GetText() const { return text_; }
    /// Sets the string.
    void SetText(std::string text);
    /// Font size in pixels.
    int FontSize() const { return fontSize_; }
    /// Sets the font size (below 1 becomes 1).
    void SetFontSize(int size);
    /// Name of the font (kept for the window build).
    std::string font = "Arial";
    /// Where the text sits in its rectangle.
    Anchor alignment = Anchor::UpperLeft;
    /// Line height factor.
    float lineSpacing = 1.0f;
    /// Whether tags like <color=#fff>, <b> and <link="name"> style the text (and are skipped by measuring).
    bool supportRichText = true;
    /// Pick the largest size between the minimum and maximum at which the text fits the rectangle.
    bool resizeTextForBestFit = false;
    /// Smallest size best fit may pick.
    int resizeTextMinSize = 10;
    /// Largest size best fit may pick.
    int resizeTextMaxSize = 40;
    /// Wrap or overflow horizontally.
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    /// Truncate or overflow vertically.
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;

    /// The string without rich-text tags (the string itself when rich text is off).
    std::string PlainText() const;
    /// The size the text is shown at: the font size, or the best-fit size.
    int ShownFontSize() const;
    /// Width of the widest line at a size, without wrapping.
    float MeasureWidth(int size) const;
    /// Height of the text at a size wrapped to a width (no wrapping when width <= 0 or overflowing).
    float MeasureHeight(int size, float width) const;
    /// Number of lines at a size wrapped to a width.
    int LineCount(int size, float width) const;
    /// The name of the link under a point of the text's rectangle (its own space, pivot at the origin), as
    /// the text is laid out at its shown size; empty when the point is on no link. Links are rich-text tags
    /// around their label: `<link="PP">privacy policy</link>` (quotes optional).
    std::string LinkAt(glm::vec2 local) const;
    /// Preferred width (unwrapped) or height (wrapped to the rectangle's width).
    float PreferredSize(int axis, float width = -1.0f) const override;

    /// Reads "text", "color", "fontSize", "font", "alignment", "lineSpacing", "supportRichText",
    /// "resizeTextForBestFit", "resizeTextMinSize", "resizeTextMaxSize", "horizontalOverflow",
    /// "verticalOverflow", "raycastTarget", "material".
    void Load(const nlohmann::json& fields);

private:
    std::string text_;
    int fontSize_ = 14;
};

}  // namespace engine
