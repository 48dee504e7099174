#include "engine/ui/Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "engine/template/FieldReader.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

/// Tags the rich-text markup knows; others are shown as they are.
constexpr std::array<std::string_view, 7> kTags = {"b", "i", "color", "size", "material", "quad", "link"};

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

/// Walks the text line by line, wrapping at width (no wrapping when width <= 0). Calls line(width, begin,
/// end) for every line laid out, with the byte range of the text it shows (spaces a wrap swallowed at its
/// start left out).
template <typename Line>
void LayoutLines(std::string_view text, bool rich, float size, float width, Line&& line) {
    float current = 0.0f;  // width of the line so far
    float word = 0.0f;     // width of the word being read
    float spaces = 0.0f;   // spaces since the last word
    bool any = false;      // the line holds something
    size_t lineBegin = 0;  // where the line's text starts
    size_t wordBegin = 0;  // where the word being read starts
    auto flushWord = [&] {
        if (word <= 0.0f) return;
        if (width > 0.0f && any && current + spaces + word > width) {
            line(current, lineBegin, wordBegin);
            lineBegin = wordBegin;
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
        const size_t start = i;
        char32_t cp = NextCodePoint(text, i);
        if (cp == '\n') {
            flushWord();
            line(current, lineBegin, start);
            lineBegin = i;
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
            wordBegin = start;
            flushWord();
            continue;
        }
        if (width > 0.0f && word + advance > width && word > 0.0f) {
            // A word longer than the line breaks where it overflows.
            flushWord();
        }
        if (word <= 0.0f) wordBegin = start;
        word += advance;
    }
    flushWord();
    line(current, lineBegin, text.size());
}

/// The name of a link tag (<link="name"> or <link=name>) starting at text[i], or none for another tag.
std::optional<std::string_view> LinkName(std::string_view tag) {
    constexpr std::string_view kOpen = "<link=";
    if (tag.substr(0, kOpen.size()) != kOpen) return std::nullopt;
    std::string_view name = tag.substr(kOpen.size(), tag.size() - kOpen.size() - 1);
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.substr(1, name.size() - 2);
    return name;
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
                [&](float w, size_t, size_t) { widest = std::max(widest, w); });
    return widest;
}

int Text::LineCount(int size, float width) const {
    if (horizontalOverflow == HorizontalOverflow::Overflow) width = 0.0f;
    int lines = 0;
    LayoutLines(text_, supportRichText, static_cast<float>(size), width,
                [&](float, size_t, size_t) { ++lines; });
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

std::string Text::LinkAt(glm::vec2 local) const {
    RectTransform* rect = Rect();
    if (!rect || !supportRichText) return {};
    const engine::Rect box = rect->GetRect();
    const int shown = ShownFontSize();
    const float size = static_cast<float>(shown);
    const float wrap = horizontalOverflow == HorizontalOverflow::Overflow ? 0.0f : box.width;
    const float lineHeight = size * lineSpacing;
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float height = MeasureHeight(shown, wrap);
    const float top = row == 0   ? box.YMax()
                      : row == 1 ? box.y + (box.height + height) * 0.5f
                                 : box.YMin() + height;
    if (local.y > top || lineHeight <= 0.0f) return {};
    const int wanted = static_cast<int>(std::floor((top - local.y) / lineHeight));
    // The line under the point: its byte range and where it starts on the left.
    int index = 0;
    size_t begin = 0, end = 0;
    float left = 0.0f;
    bool found = false;
    LayoutLines(text_, true, size, wrap, [&](float width, size_t b, size_t e) {
        if (index++ != wanted) return;
        found = true;
        begin = b;
        end = e;
        left = box.x + (column == 0 ? 0.0f : column == 1 ? (box.width - width) * 0.5f : box.width - width);
    });
    if (!found || local.x < left) return {};
    // Walk the whole text for the open link; measure only the line's characters.
    std::string_view text = text_;
    std::string_view link;
    float x = left;
    for (size_t i = 0; i < text.size() && i < end;) {
        if (text[i] == '<') {
            if (size_t length = TagLength(text, i)) {
                std::string_view tag = text.substr(i, length);
                if (auto name = LinkName(tag)) link = *name;
                if (tag == "</link>") link = {};
                i += length;
                continue;
            }
        }
        const size_t start = i;
        const float advance = Advance(NextCodePoint(text, i)) * size;
        if (start < begin) continue;
        if (local.x < x + advance) return std::string(link);
        x += advance;
    }
    return {};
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
