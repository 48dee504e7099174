#include "engine/scene/Scene.h"

#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

int CountNodes(const Node& node) {
    int count = 1;
    for (int i = 0; i < node.ChildCount(); ++i) count += CountNodes(*node.GetChild(i));
    return count;
}

}  // namespace

Scene::Scene(std::string name, int id, bool persistent)
    : name_(std::move(name)), id_(id), persistent_(persistent) {}

Scene::~Scene() = default;

void Scene::MarkLoaded() {
    loaded_ = true;
    unloading_ = false;
    FrameLoop* loop = FrameLoop::Current();
    loadedAt_ = loop ? loop->GameTime() : 0.0;
}

std::vector<Node*> Scene::RootNodes() const {
    std::vector<Node*> roots;
    roots.reserve(roots_.size());
    for (const auto& root : roots_) roots.push_back(root.get());
    return roots;
}

Node* Scene::AddRoot(std::unique_ptr<Node> root) {
    if (!root) return nullptr;
    Node* node = root.get();
    Scene* oldScene = node->scene_;
    bool wasActive = node->activeInHierarchy_;
    node->parent_ = nullptr;
    roots_.push_back(std::move(root));
    node->SetSceneRecursive(this);
    node->PropagateActive();
    node->Joined(oldScene, wasActive);
    return node;
}

int Scene::NodeCount() const {
    int count = 0;
    for (const auto& root : roots_) count += CountNodes(*root);
    return count;
}

}  // namespace engine
