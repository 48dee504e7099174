#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"

namespace engine {

class Component;
class Node;

/// A listener named in data: a target node, a message name and an optional int or string argument,
/// delivered with SendMessage. In a template or scene file the target is a reference field (a path that
/// begins with the root's name, resolved when the tree is built and pointed at the copy's node by
/// Instantiate); no target names the widget's own node. A path that was not resolved then is looked up
/// when the message is sent: below the widget's ancestors, nearest first, then across the scenes.
struct MessageListener {
    /// The target node (empty: see targetPath).
    Handle<Node> target;
    /// The path the file gave ("" for the widget's own node).
    std::string targetPath;
    /// Message sent.
    std::string message;
    /// Argument sent along: none, an int or a string.
    std::variant<std::monostate, int, std::string> argument;

    /// Finds the target from the widget and sends the message (a warning when the target is missing).
    void Send(const Component& source) const;
    /// The target node seen from a node (null when missing).
    Node* FindTarget(Node& from) const;

    /// Reads the list under key: [{"target": "Panel", "message": "OnClickBuy", "argument": 3}, ...]. An entry
    /// without a message or with an argument of another type is left out with a warning.
    static std::vector<MessageListener> LoadList(const nlohmann::json& fields, std::string_view key);
};

}  // namespace engine
