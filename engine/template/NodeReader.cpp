/*
 * Builds node trees by walking a JSON description depth first. Read creates a detached root and
 * Apply fills it in, calling itself for each child object and ComponentRegistry for each component
 * entry. Handles may name nodes that do not exist yet, so they are gathered in a ReferenceFields
 * collector, reached through the thread's FieldReader scope, and resolved once the tree is
 * complete. Whoever creates the collector has to resolve it.
 */
#include "engine/template/NodeReader.h"

#include "engine/core/Log.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/FieldReader.h"
#include "engine/template/ReferenceFields.h"

namespace engine {
namespace {

using nlohmann::json;

/// The value under key when it has the expected shape; logs a warning and gives null otherwise.
const json* Member(const json& description, const char* key, bool (json::*is)() const noexcept,
                   std::string_view source) {
    auto it = description.find(key);
    // An explicit null counts as an absent key and gives no warning.
    if (it == description.end() || it->is_null()) return nullptr;
    if (((*it).*is)()) return &*it;
    Log::Warning("Key '{}' in '{}' has a {} value; it keeps its default", key, source, it->type_name());
    return nullptr;
}

// "layer" is an index (0..31) or a layer's name (LayerMask).
void ApplyLayer(Node& node, const json& description, std::string_view source) {
    auto it = description.find("layer");
    if (it == description.end() || it->is_null()) return;
    if (it->is_number_integer()) {
        node.SetLayer(it->get<int>());
    } else if (it->is_string()) {
        // A negative result means that no layer has this name; the node then keeps the layer it
        // had.
        int layer = LayerMask::NameToLayer(it->get<std::string>());
        if (layer >= 0) {
            node.SetLayer(layer);
        } else {
            Log::Warning("Layer '{}' of node '{}' in '{}' is not a named layer; it keeps layer {}",
                         it->get<std::string>(), node.Name(), source, node.Layer());
        }
    } else {
        Log::Warning("Key 'layer' in '{}' has a {} value; it keeps its default", source, it->type_name());
    }
}

void WarnVector(const json& description, const char* key, std::string_view source) {
    // The const operator[] requires the key to exist; callers get here only after finding it.
    Log::Warning("Key '{}' in '{}' is not a vector: {}", key, source, description[key].dump());
}

void ApplyTransform(Node& node, const json& description, std::string_view source) {
    // Unlike Member, this accepts every non-null shape, since a vector may be an array or an
    // object; FieldReader judges the shape.
    auto member = [&description](const char* key) {
        auto it = description.find(key);
        return it == description.end() || it->is_null() ? nullptr : &*it;
    };
    if (const json* value = member("position")) {
        // Missing parts come from the fallback, not from the node's current transform: {"x": 2}
        // gives position (2, 0, 0), and as a scale (2, 1, 1).
        auto position = FieldReader::ReadVector(*value, glm::vec3(0.0f));
        position ? node.SetLocalPosition(*position) : WarnVector(description, "position", source);
    }
    if (const json* value = member("rotation")) {
        auto rotation = FieldReader::ReadRotation(*value);
        rotation ? node.SetLocalRotation(*rotation) : WarnVector(description, "rotation", source);
    }
    if (const json* value = member("scale")) {
        auto scale = FieldReader::ReadVector(*value, glm::vec3(1.0f));
        scale ? node.SetLocalScale(*scale) : WarnVector(description, "scale", source);
    }
}

}  // namespace

std::unique_ptr<Node> NodeReader::Read(const json& description, std::string_view source,
                                       std::string_view defaultName) {
    ReferenceFields references;
    std::unique_ptr<Node> root = Read(description, source, defaultName, references);
    // Must wait until the whole tree is built, as a component near the root may refer to a node
    // created after it. The collector holds on to handles inside the components, so the tree has
    // to stay alive until then.
    references.Resolve({root.get()});
    return root;
}

std::unique_ptr<Node> NodeReader::Read(const json& description, std::string_view source,
                                       std::string_view defaultName, ReferenceFields& references) {
    std::unique_ptr<Node> root = Node::CreateDetached(std::string(defaultName));
    // The component name is empty because node keys are read first; AddFromJson opens a nested
    // scope with the type name for each component.
    FieldReader::Scope scope(source, {}, &references);
    Apply(*root, description, source);
    return root;
}

void NodeReader::Apply(Node& node, const json& description, std::string_view source) {
    // With no collector on this thread, this is the outermost call: it opens a scope and calls
    // itself once. The inner call finds the collector and goes on to the real work below.
    if (FieldReader::CurrentReferences() == nullptr) {
        // Not part of a larger build: references resolve within the node's tree once it is complete.
        ReferenceFields references;
        {
            FieldReader::Scope scope(source, {}, &references);
            Apply(node, description, source);
        }
        // The inner block has closed the scope by now. Resolving starts at the tree's root rather
        // than at `node`, so paths begin with the root's name even when a node deeper down is
        // being filled.
        references.Resolve({node.Root()});
        return;
    }
    if (!description.is_object()) {
        Log::Error("Node description in '{}' is not an object", source);
        return;
    }
    // The name is set first so that later messages about this node show it.
    if (const json* name = Member(description, "name", &json::is_string, source)) node.SetName(*name);
    if (const json* tag = Member(description, "tag", &json::is_string, source)) node.SetTag(*tag);
    ApplyLayer(node, description, source);
    ApplyTransform(node, description, source);
    if (const json* components = Member(description, "components", &json::is_array, source)) {
        for (const json& entry : *components) ComponentRegistry::AddFromJson(node, entry, source);
    }
    if (const json* children = Member(description, "children", &json::is_array, source)) {
        for (const json& child : *children) {
            if (!child.is_object()) {
                Log::Error("Child of '{}' in '{}' is not an object", node.Name(), source);
                continue;
            }
            // The child is attached to its parent before it is filled and is called "Node" unless
            // its description names it. The recursive call sees the current collector, so its
            // references wait for the outermost build.
            Apply(*Node::Create("Node", &node), child, source);
        }
    }
    // Applied last, when the components and children are already in place.
    if (const json* active = Member(description, "active", &json::is_boolean, source)) {
        node.SetActive(active->get<bool>());
    }
}

int NodeReader::CountNodes(const json& description) {
    // Starts at one because Read makes a root even for a description that is not an object.
    // Children that are not objects are left out, just as Apply skips them. A root with two
    // children, one of which has a child of its own, gives 1 + 1 + 2 = 4.
    int count = 1;
    if (!description.is_object()) return count;
    auto children = description.find("children");
    if (children == description.end() || !children->is_array()) return count;
    for (const json& child : *children) {
        if (child.is_object()) count += CountNodes(child);
    }
    return count;
}

}  // namespace engine
