#include "engine/scene/Scene.h"

#include "engine/core/Log.h"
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
    if (retired_) {
        Log::Error("Scene '{}' was unloaded: it cannot be marked loaded", name_);
        return;
    }
    bool wasLoading = IsLoading();
    loaded_ = true;
    unloading_ = false;
    FrameLoop* loop = FrameLoop::Current();
    loadedAt_ = loop ? loop->GameTime() : 0.0;
    if (!wasLoading || !loop) return;
    // Awake may move or add roots: wake the ones present now that are still here. Roots added from now
    // on wake as they join the loaded scene.
    std::vector<ObjectId> waiting;
    for (const auto& root : roots_) waiting.push_back(root->Identity());
    for (ObjectId id : waiting) {
        if (!loaded_) break;  // an Awake unloaded the scene: the roots not woken yet stay asleep
        auto* root = static_cast<Node*>(Object::Resolve(id));
        if (root && root->GetScene() == this) loop->RefreshTree(*root);
    }
}

std::vector<Node*> Scene::RootNodes() const {
    std::vector<Node*> roots;
    roots.reserve(roots_.size());
    for (const auto& root : roots_) roots.push_back(root.get());
    return roots;
}

Node* Scene::AddRoot(std::unique_ptr<Node> root) {
    if (!root) return nullptr;
    if (retired_) {
        Log::Error("Scene '{}' was unloaded: node '{}' cannot become one of its roots", name_, root->Name());
        return nullptr;
    }
    Node* node = root.get();
    node->LinkParent(nullptr);
    roots_.push_back(std::move(root));
    node->JoinScene(this);
    return node;
}

int Scene::NodeCount() const {
    int count = 0;
    for (const auto& root : roots_) count += CountNodes(*root);
    return count;
}

}  // namespace engine
