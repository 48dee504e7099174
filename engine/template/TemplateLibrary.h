#pragma once

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "engine/template/Template.h"

namespace engine {

class Node;

/// Every object template of the process, by resource path. A template is registered in code or loaded
/// once from "<path>.json" under the assets root, then kept (templates loaded from files are dropped when
/// the assets root changes). File shape (every key optional):
///   { "name": "Root", "tag": "Untagged", "layer": 0, "active": true,
///     "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
///     "components": [ { "type": "TypeName", "enabled": true, "someField": 3 } ],
///     "children": [ { "name": "Child", ...same shape } ] }
/// rotation is Euler degrees (x, y, z); vectors also take {"x":..,"y":..,"z":..}. A node without a name
/// is named "Node", except a template's root, which takes the file's name.
class TemplateLibrary {
public:
    /// Builds a template's prototype tree in code.
    using Builder = std::function<void(Node& root)>;

    /// The template at the path: registered, cached, or loaded from its file now. Null (no error) when
    /// there is none; null with an error line when the file is not a template (not an object, bad JSON).
    /// Holding the result keeps the template alive even after it is replaced or forgotten.
    static std::shared_ptr<const Template> Load(std::string_view path);
    /// True when a template exists at the path (loads it).
    static bool Exists(std::string_view path) { return Load(path) != nullptr; }
    /// Registers a template built in code: the builder configures a detached root named after the path's
    /// file name. Replaces any template of that path.
    static std::shared_ptr<const Template> RegisterTemplate(std::string path, const Builder& builder);
    /// Registers a copy of a prototype node tree (the source is left as it is).
    static std::shared_ptr<const Template> RegisterTemplate(std::string path, const Node& prototype);
    /// Forgets one template (instances already made are not touched).
    static void Remove(std::string_view path);
    /// Forgets every template, registered and loaded.
    static void Clear();

    /// Loads the template and makes a copy at a world position and rotation, under parent when given;
    /// null when there is no such template.
    static Node* Instantiate(std::string_view path, glm::vec3 position, glm::quat rotation,
                             Node* parent = nullptr);
    /// Loads the template and makes a copy with its own local transform under parent (or in the active
    /// scene); null when there is no such template.
    static Node* Instantiate(std::string_view path, Node* parent = nullptr);
};

}  // namespace engine
