#include "engine/ui/Text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/template/FieldReader.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

/// Tags the rich-text markup knows; others are shown as they are.
constexpr std::array<std::string_view, 6> kTags = {"b", "i", "color", "size", "material", "quad"};

/// Length of a rich-text tag starting at text[i] ('<'), or 0 when none starts there.
size_t TagLength(std::string_view text, size_t i) {
    size_t close = text.find('>', i);
    if (close == std::string_view::npos) return 0;
    std::string_view inside = text.substr(i + 1, close - i - 1);
    if (!inside.empty() && inside.front() == '/') inside.remove_prefix(1);
    size_t nameEnd = inside.find_first_of("= ");
    std::string_view name = inside.substr(0, nameEnd);
    for (std::string_view tag : kTags) {
        if (name == tag) return close - i + 1;
    }
    return 0;
}

/// Decodes one UTF-8 code point at text[i] and advances i (a broken byte counts as one character).
char32_t NextCodePoint(std::string_view text, size_t& i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i) cp = (cp << 6) | (text[i] & 0x3F);
    return cp;
}

/// Advance of a character in font-size units.
float Advance(char32_t cp) {
    return cp < 0x1100 ? 0.5f : 1.0f;
}

/// Walks the text line by line, wrapping at width (no wrapping when width <= 0). Calls line(width) for
/// every line laid out.
template <typename Line>
void LayoutLines(std::string_view text, bool rich, float size, float width, Line&& line) {
    float current = 0.0f;  // width of the line so far
    float word = 0.0f;     // width of the word being read
    float spaces = 0.0f;   // spaces since the last word
    bool any = false;      // the line holds something
    auto flushWord = [&] {
        if (word <= 0.0f) return;
        if (width > 0.0f && any && current + spaces + word > width) {
            line(current);
            current = word;
        } else {
            current += spaces + word;
        }
        any = true;
        spaces = 0.0f;
        word = 0.0f;
    };
    size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            if (size_t length = TagLength(text, i)) {
                i += length;
                continue;
            }
        }
        char32_t cp = NextCodePoint(text, i);
        if (cp == '\n') {
            flushWord();
            line(current);
            current = spaces = 0.0f;
            any = false;
            continue;
        }
        float advance = Advance(cp) * size;
        if (cp == ' ') {
            flushWord();
            spaces += advance;
            continue;
        }
        if (Advance(cp) >= 1.0f) {
            // Wide characters break anywhere: each is a word of its own.
            flushWord();
            word = advance;
            flushWord();
            continue;
        }
        if (width > 0.0f && word + advance > width && word > 0.0f) {
            // A word longer than the line breaks where it overflows.
            flushWord();
        }
        word += advance;
    }
    flushWord();
    line(current);
}

}  // namespace

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    LayoutChanged();
}

void Text::SetFontSize(int size) {
    size = std::max(1, size);
    if (size == fontSize_) return;
    fontSize_ = size;
    LayoutChanged();
}

std::string Text::PlainText() const {
    if (!supportRichText) return text_;
    std::string plain;
    plain.reserve(text_.size());
    for (size_t i = 0; i < text_.size();) {
        if (text_[i] == '<') {
            if (size_t length = TagLength(text_, i)) {
                i += length;
                continue;
            }
        }
        plain.push_back(text_[i++]);
    }
    return plain;
}

float Text::MeasureWidth(int size) const {
    float widest = 0.0f;
    LayoutLines(text_, supportRichText, static_cast<float>(size), 0.0f,
                [&](float w) { widest = std::max(widest, w); });
    return widest;
}

int Text::LineCount(int size, float width) const {
    if (horizontalOverflow == HorizontalOverflow::Overflow) width = 0.0f;
    int lines = 0;
    LayoutLines(text_, supportRichText, static_cast<float>(size), width, [&](float) { ++lines; });
    return lines;
}

float Text::MeasureHeight(int size, float width) const {
    return static_cast<float>(LineCount(size, width)) * static_cast<float>(size) * lineSpacing;
}

int Text::ShownFontSize() const {
    if (!resizeTextForBestFit) return fontSize_;
    RectTransform* rect = Rect();
    if (!rect) return fontSize_;
    const glm::vec2 box = rect->Size();
    const int low = std::max(1, resizeTextMinSize);
    for (int size = std::max(low, resizeTextMaxSize); size > low; --size) {
        bool fitsWidth = horizontalOverflow == HorizontalOverflow::Wrap || MeasureWidth(size) <= box.x;
        if (fitsWidth && MeasureHeight(size, box.x) <= box.y) return size;
    }
    return low;
}

float Text::PreferredSize(int axis, float width) const {
    if (axis == 0) return MeasureWidth(fontSize_);
    if (width < 0.0f) {
        RectTransform* rect = Rect();
        width = rect ? rect->Size().x : 0.0f;
    }
    return MeasureHeight(fontSize_, width);
}

void Text::Load(const nlohmann::json& fields) {
    LoadGraphic(fields);
    FieldReader::Read(fields, "text", text_);
    if (FieldReader::Read(fields, "fontSize", fontSize_)) fontSize_ = std::max(1, fontSize_);
    FieldReader::Read(fields, "font", font);
    int value = static_cast<int>(alignment);
    if (FieldReader::Read(fields, "alignment", value))
        alignment = static_cast<Anchor>(std::clamp(value, 0, 8));
    FieldReader::Read(fields, "lineSpacing", lineSpacing);
    FieldReader::Read(fields, "supportRichText", supportRichText);
    FieldReader::Read(fields, "resizeTextForBestFit", resizeTextForBestFit);
    FieldReader::Read(fields, "resizeTextMinSize", resizeTextMinSize);
    FieldReader::Read(fields, "resizeTextMaxSize", resizeTextMaxSize);
    value = static_cast<int>(horizontalOverflow);
    if (FieldReader::Read(fields, "horizontalOverflow", value)) {
        horizontalOverflow = static_cast<HorizontalOverflow>(std::clamp(value, 0, 1));
    }
    value = static_cast<int>(verticalOverflow);
    if (FieldReader::Read(fields, "verticalOverflow", value)) {
        verticalOverflow = static_cast<VerticalOverflow>(std::clamp(value, 0, 1));
    }
}

}  // namespace engine
