/*
 * Wraps a prototype node tree and hands copy requests to Object::Instantiate.
 */
#include "engine/template/Template.h"

#include "engine/scene/Node.h"

namespace engine {

Template::Template(std::string path, std::unique_ptr<Node> prototype)
    : path_(std::move(path)), prototype_(std::move(prototype)) {}

// Defined here because unique_ptr needs the complete Node type to delete it, and the header only
// forward-declares Node.
Template::~Template() = default;

const std::string& Template::Name() const {
    return prototype_->Name();
}

Node* Template::Instantiate(Node* parent) const {
    return Object::Instantiate(*prototype_, parent);
}

Node* Template::Instantiate(glm::vec3 position, glm::quat rotation, Node* parent) const {
    return Object::Instantiate(*prototype_, position, rotation, parent);
}

}  // namespace engine
