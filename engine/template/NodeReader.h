#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

class Node;

/// Builds node trees from their JSON description (the template shape, see TemplateLibrary). Trees are
/// built detached (outside every scene, without callbacks). Problems are logged naming the source path
/// and the rest still loads: a child or component entry that is not an object is skipped, a field of
/// the wrong type keeps its default.
class NodeReader {
public:
    /// A detached tree for the description; defaultName names the root when it has no "name".
    static std::unique_ptr<Node> Read(const nlohmann::json& description, std::string_view source,
                                      std::string_view defaultName = "Node");
    /// Applies a description to an existing node: its fields, components and children.
    static void Apply(Node& node, const nlohmann::json& description, std::string_view source);
    /// Number of nodes a description holds (itself and its children at every depth).
    static int CountNodes(const nlohmann::json& description);
};

}  // namespace engine
