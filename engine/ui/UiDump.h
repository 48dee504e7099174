#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace engine {

class Node;

/// What the UI shows, written as one JSON line: {"scene": the active scene's name, "widgets": [...]} with
/// one object for every active node with a rectangle under an active canvas, in drawing order: {"path",
/// "rect": [x, y, width, height] on the screen, "text", "sprite", "fill", "alpha", "color": [r, g, b, a],
/// "scale": [x, y, z], "interactable"}. Fields a node has no widget for are null; numbers are rounded to
/// 1/1000. With no active canvas the list is empty: the line is always written.
class UiDump {
public:
    /// Lays the canvases out, then writes the line.
    static void Write(std::ostream& out);
    /// Writes to a file; false (with an error line) when it cannot be written.
    static bool WriteFile(const std::filesystem::path& file);
    /// The JSON object of one node, as text.
    static std::string Line(Node& node);
    /// The node's path from its scene root ("Canvas/Panel/Button").
    static std::string PathOf(const Node& node);
};

}  // namespace engine
