#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

class Node;
class ReferenceFields;

/// Builds node trees from their JSON description (the template shape, see TemplateLibrary). Trees are
/// built detached (outside every scene, without callbacks). Problems are logged naming the source path
/// and the rest still loads: a child or component entry that is not an object is skipped, a field of
/// the wrong type keeps its default.
class NodeReader {
public:
    /// A detached tree for the description; defaultName names the root when it has no "name". The
    /// reference fields of its components are resolved within the tree (see ReferenceFields).
    static std::unique_ptr<Node> Read(const nlohmann::json& description, std::string_view source,
                                      std::string_view defaultName = "Node");
    /// As Read, leaving the tree's node and component references in `references` for the caller to
    /// resolve once every tree they may name is built (the roots of a scene).
    static std::unique_ptr<Node> Read(const nlohmann::json& description, std::string_view source,
                                      std::string_view defaultName, ReferenceFields& references);
    /// Applies a description to an existing node: its fields, components and children. References are
    /// resolved within the node's tree, unless a build collecting them is under way (FieldReader::Scope).
    static void Apply(Node& node, const nlohmann::json& description, std::string_view source);
    /// Number of nodes a description holds (itself and its children at every depth).
    static int CountNodes(const nlohmann::json& description);
};

}  // namespace engine
