/*
 * Takes scenes through their life: created into scenes_, marked loaded, flagged as unloading and
 * at last parked empty in retired_. The persistent scene is held apart from that list. UnloadScene
 * only sets flags and asks for the roots to be destroyed; RemoveUnloaded must run after that
 * destruction to retire the scene. The calls that change a scene's state check the pointer with
 * CheckLive first, and the node searches share SearchOrder, which leaves out unloading scenes.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

bool IsActive(const Node& node) {
    return node.ActiveInHierarchy();
}

// True means the visit asked to stop, and it is passed up through the recursion. An inactive node
// ends its branch: its children are not looked at.
bool VisitActive(Node& node, const std::function<bool(Node&)>& visit) {
    if (!IsActive(node)) return false;
    if (visit(node)) return true;
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (VisitActive(*node.GetChild(i), visit)) return true;
    }
    return false;
}

}  // namespace

// The persistent scene takes id 0 and nextId_ starts at 1, so "Untitled" gets id 1 and the next
// scene id 2.
SceneManager::SceneManager() : persistent_(new Scene("DontDestroyOnLoad", 0, true)) {
    persistent_->MarkLoaded();
    active_ = CreateScene("Untitled");
}

SceneManager::~SceneManager() = default;

SceneManager* SceneManager::Current() {
    FrameLoop* loop = FrameLoop::Current();
    return loop ? &loop->Scenes() : nullptr;
}

// The returned pointer outlasts growth of scenes_ and the later move to retired_, since only the
// unique_ptr moves, not the scene.
Scene* SceneManager::CreateScene(std::string name, bool loaded) {
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), nextId_++, false)));
    Scene* scene = scenes_.back().get();
    if (loaded) scene->MarkLoaded();
    return scene;
}

// Can add a scene even for a caller that only wants to read: active_ is null after an unload that
// found no other loaded scene.
Scene* SceneManager::ActiveScene() {
    if (!active_) active_ = CreateScene("Untitled");
    return active_;
}

bool SceneManager::Owns(const Scene* scene) const {
    auto holds = [scene](const auto& list) {
        return std::any_of(list.begin(), list.end(), [scene](const auto& s) { return s.get() == scene; });
    };
    return scene && (scene == persistent_.get() || holds(scenes_) || holds(retired_));
}

bool SceneManager::IsLive(const Scene* scene) const {
    // Owns must stay first: the flags may be read only once the address is known to be one of
    // ours. A scene still loading counts as live.
    return Owns(scene) && !scene->persistent_ && !scene->unloading_ && !scene->retired_;
}

// The order of the tests matters, as name_ is read only after null and foreign pointers are ruled
// out. The last case covers both unloading and retired scenes.
bool SceneManager::CheckLive(const Scene* scene, std::string_view what) const {
    if (IsLive(scene)) return true;
    if (!scene) {
        Log::Error("Cannot {} scene: no scene given", what);
    } else if (!Owns(scene)) {
        Log::Error("Cannot {} scene: it is not a scene of the current frame loop", what);
    } else if (scene->persistent_) {
        Log::Error("Cannot {} scene '{}': it is the persistent scene", what, scene->name_);
    } else {
        Log::Error("Cannot {} scene '{}': it was unloaded", what, scene->name_);
    }
    return false;
}

bool SceneManager::SetActiveScene(Scene* scene) {
    if (!CheckLive(scene, "activate")) return false;
    if (!scene->loaded_) {
        Log::Error("Cannot activate scene '{}': it is still loading", scene->name_);
        return false;
    }
    active_ = scene;
    return true;
}

// A second call on a loaded scene stamps its load time anew but wakes nothing, as MarkLoaded wakes
// only a scene that was loading.
void SceneManager::FinishLoading(Scene& scene, bool makeActive) {
    if (!CheckLive(&scene, "finish loading")) return;
    if (makeActive && !scene.persistent_) active_ = &scene;
    scene.MarkLoaded();
}

std::vector<Scene*> SceneManager::Scenes() const {
    std::vector<Scene*> all;
    for (const auto& scene : scenes_) all.push_back(scene.get());
    return all;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& scene : scenes_) {
        if (scene->name_ == name && !scene->unloading_) return scene.get();
    }
    return nullptr;
}

Scene* SceneManager::GetSceneById(int id) const {
    for (const auto& scene : scenes_) {
        if (scene->id_ == id && !scene->unloading_) return scene.get();
    }
    return nullptr;
}

bool SceneManager::UnloadScene(Scene* scene) {
    if (!CheckLive(scene, "unload")) return false;
    // Set before the roots are destroyed, so a repeated unload is refused and lookups skip the
    // scene at once.
    scene->loaded_ = false;
    scene->unloading_ = true;
    for (Node* root : scene->RootNodes()) Object::Destroy(root);
    if (active_ == scene) {
        // Goes in creation order and passes over scenes still loading: with A loading, B loaded
        // and C unloaded, B becomes active. With no candidate active_ stays null, and ActiveScene
        // makes a new scene when asked.
        active_ = nullptr;
        for (const auto& other : scenes_) {
            if (other->loaded_ && !other->unloading_) {
                active_ = other.get();
                break;
            }
        }
    }
    return true;
}

// A scene that still has roots after the first loop stays in scenes_, flagged as unloading, and is
// tried again on the next call.
void SceneManager::RemoveUnloaded() {
    for (const auto& scene : scenes_) {
        if (scene->unloading_ && !scene->roots_.empty()) {
            // Nodes added after the unload began go too.
            for (Node* root : scene->RootNodes()) Object::Destroy(root);
        }
    }
    for (auto& scene : scenes_) {
        if (!scene->unloading_ || !scene->roots_.empty()) continue;
        scene->retired_ = true;
        scene->roots_.shrink_to_fit();
        // Leaves a null slot, so scenes_ keeps its length during the loop; erase_if then drops the
        // slots and keeps the order of the rest.
        retired_.push_back(std::move(scene));
    }
    std::erase_if(scenes_, [](const auto& scene) { return !scene; });
}

void SceneManager::DontDestroyOnLoad(Node* node) {
    if (!node) return;
    Node* root = node->Root();
    if (root->scene_ == persistent_.get()) return;
    if (!root->scene_) {
        Log::Warning("DontDestroyOnLoad: node '{}' belongs to no scene", root->Name());
        return;
    }
    // Ownership must leave the old scene before AddRoot takes it, so the tree has one owner at a
    // time.
    std::unique_ptr<Node> owned = root->ReleaseFromOwner();
    if (owned) persistent_->AddRoot(std::move(owned));
}

std::vector<const Scene*> SceneManager::SearchOrder() const {
    std::vector<const Scene*> order;
    for (const auto& scene : scenes_) {
        if (!scene->unloading_) order.push_back(scene.get());
    }
    order.push_back(persistent_.get());
    return order;
}

// The visit must not add or remove roots, since the inner loop runs over roots_ itself.
void SceneManager::VisitActiveNodes(const std::function<bool(Node&)>& visit) const {
    for (const Scene* scene : SearchOrder()) {
        for (const auto& root : scene->roots_) {
            if (VisitActive(*root, visit)) return;
        }
    }
}

Node* SceneManager::FindNode(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        while (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
        // With leading slashes gone, "/a/b/c" gives first "a" and rest "b/c". "/a" leaves no slash
        // and an empty rest, so it matches a root only, while plain "a" matches at any depth.
        size_t slash = nameOrPath.find('/');
        std::string_view first = nameOrPath.substr(0, slash);
        std::string_view rest =
            slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
        for (const Scene* scene : SearchOrder()) {
            for (const auto& root : scene->roots_) {
                if (root->Name() != first || !IsActive(*root)) continue;
                if (rest.empty()) return root.get();
                // Root names may repeat, so a miss under one root goes on to the next of that
                // name.
                if (Node* found = root->Find(rest)) return found;
            }
        }
        return nullptr;
    }
    Node* found = nullptr;
    // The assignment yields a non-null pointer, so a match both records the node and stops the
    // walk.
    VisitActiveNodes([&](Node& node) { return node.Name() == nameOrPath && (found = &node); });
    return found;
}

Node* SceneManager::FindNodeWithTag(std::string_view tag) const {
    Node* found = nullptr;
    VisitActiveNodes([&](Node& node) { return node.CompareTag(tag) && (found = &node); });
    return found;
}

std::vector<Node*> SceneManager::FindNodesWithTag(std::string_view tag) const {
    std::vector<Node*> found;
    VisitActiveNodes([&](Node& node) {
        if (node.CompareTag(tag)) found.push_back(&node);
        return false;
    });
    return found;
}

// Inactive nodes count too, as do those of unloading scenes still in scenes_; retired scenes have
// no roots left to count.
int SceneManager::NodeCount() const {
    int count = persistent_->NodeCount();
    for (const auto& scene : scenes_) count += scene->NodeCount();
    return count;
}

}  // namespace engine
