#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>

namespace engine {

class Node;

/// An object template: a prototype node tree kept outside every scene (its components get no callbacks),
/// copied by Instantiate. Templates come from JSON files or are registered in code; TemplateLibrary owns
/// them.
class Template {
public:
    /// A template of a prototype tree, known by its resource path.
    Template(std::string path, std::unique_ptr<Node> prototype);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    /// The resource path the template is known by ("Props/Prop_01").
    const std::string& Path() const { return path_; }
    /// The template's name: its prototype root's name.
    const std::string& Name() const;
    /// The prototype tree (read it; change it only to configure every later copy).
    Node& Prototype() const { return *prototype_; }

    /// A deep copy under parent (or as a root of the active scene) with the prototype's local transform.
    /// The copy's root is named "<name>(Clone)"; it wakes up (Awake, OnEnable) when active.
    Node* Instantiate(Node* parent = nullptr) const;
    /// A deep copy placed at a world position and rotation, under parent when given.
    Node* Instantiate(glm::vec3 position, glm::quat rotation, Node* parent = nullptr) const;

private:
    std::string path_;
    std::unique_ptr<Node> prototype_;
};

}  // namespace engine
