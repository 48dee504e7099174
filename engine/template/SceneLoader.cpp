#include "engine/template/SceneLoader.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/NodeReader.h"
#include "engine/template/ReferenceFields.h"

namespace engine {
namespace {

using nlohmann::json;

int nodesPerFrame = 64;

/// A scene whose file is being read or whose nodes are being built.
struct PendingLoad {
    std::shared_ptr<SceneLoadOperation> operation;
    int sceneId = 0;
    std::string path;
    std::string sceneName;
    bool read = false;
    json nodes;
    size_t next = 0;
    int totalNodes = 0;
    int builtNodes = 0;
    std::vector<std::unique_ptr<Node>> built;
    // Node and component references of the built roots, resolved once every root exists.
    ReferenceFields references;
    int64_t requestFrame = 0;
    bool additive = true;
};

/// An unloaded scene whose operation finishes once its nodes are gone.
struct PendingUnload {
    std::shared_ptr<SceneLoadOperation> operation;
    int64_t requestFrame = 0;
};

/// The loading work of one frame loop, owned by the poll hook it registers (so it ends with the loop).
struct LoaderState {
    FrameLoop* loop = nullptr;
    std::vector<PendingLoad> loads;
    std::vector<PendingUnload> unloads;
};

std::vector<std::weak_ptr<LoaderState>>& States() {
    static std::vector<std::weak_ptr<LoaderState>> states;
    return states;
}

void Tick(LoaderState& state);

/// The loading state of the current frame loop, created (with its poll hook) on first use.
std::shared_ptr<LoaderState> StateFor(FrameLoop& loop) {
    auto& states = States();
    std::erase_if(states, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : states) {
        auto state = weak.lock();
        if (state && state->loop == &loop) return state;
    }
    auto state = std::make_shared<LoaderState>();
    state->loop = &loop;
    loop.AddPollHook([state] { Tick(*state); });
    states.push_back(state);
    return state;
}

std::string ScenePath(std::string_view name) {
    if (name.find('/') != std::string_view::npos) return std::string(name);
    return "Scenes/" + std::string(name);
}

std::string SceneNameOf(std::string_view name) {
    size_t slash = name.find_last_of('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::shared_ptr<SceneLoadOperation> Failed(std::string name) {
    auto operation = std::make_shared<SceneLoadOperation>(std::move(name));
    operation->Fail();
    return operation;
}

/// True when the scene's path is safe and its file exists (logged otherwise); cheap, no file is read.
bool SceneFileExists(const std::string& path, const std::string& name) {
    if (!Resources::IsSafePath(path)) return false;
    if (Resources::Find(path, {".json"})) return true;
    Log::Error("Scene '{}' not found: no file '{}.json' under the assets root", name, path);
    return false;
}

/// Reads and parses the scene file into the load's node list; false (logged) when it is malformed.
bool ReadNodes(PendingLoad& load) {
    load.read = true;
    auto file = Resources::LoadJson(load.path);
    if (!file || !file->is_object()) {
        Log::Error("Scene '{}' cannot be loaded: '{}' is not a scene description", load.sceneName, load.path);
        return false;
    }
    auto nodes = file->find("nodes");
    if (nodes == file->end() || nodes->is_null()) {
        load.nodes = json::array();
    } else if (nodes->is_array()) {
        load.nodes = std::move(*nodes);
    } else {
        Log::Error("Scene '{}' cannot be loaded: \"nodes\" in '{}' is not a list", load.sceneName, load.path);
        return false;
    }
    for (const json& node : load.nodes) load.totalNodes += NodeReader::CountNodes(node);
    return true;
}

/// Builds root nodes until the budget is spent (at least one root); true when every root is built.
bool BuildSome(PendingLoad& load, int budget) {
    int spent = 0;
    while (load.next < load.nodes.size() && (spent == 0 || spent < budget)) {
        const json& description = load.nodes[load.next++];
        int count = NodeReader::CountNodes(description);
        spent += count;
        load.builtNodes += count;
        if (!description.is_object()) {
            Log::Error("Node entry {} of '{}' is not an object", load.next - 1, load.path);
            continue;
        }
        load.built.push_back(NodeReader::Read(description, load.path, "Node", load.references));
    }
    return load.next >= load.nodes.size();
}

/// Puts the built nodes into the scene, marks it loaded and lets its components wake up.
void Complete(PendingLoad& load, SceneManager& manager) {
    Scene* scene = manager.GetSceneById(load.sceneId);
    if (scene == nullptr) {
        load.operation->Fail();
        return;
    }
    if (!load.additive) {
        // Scenes still loading are not loaded yet: they stay.
        for (Scene* other : manager.Scenes()) {
            if (other != scene && other->IsLoaded()) manager.UnloadScene(other);
        }
    }
    std::vector<Node*> roots;
    for (const auto& root : load.built) roots.push_back(root.get());
    load.references.Resolve(roots);
    // The scene is still loading: its components stay asleep until FinishLoading.
    for (auto& root : load.built) scene->AddRoot(std::move(root));
    load.built.clear();
    load.operation->Finish();
    manager.FinishLoading(*scene, !load.additive);
}

void Tick(LoaderState& state) {
    SceneManager& manager = state.loop->Scenes();
    int64_t frame = state.loop->FrameCount();
    std::erase_if(state.unloads, [frame](PendingUnload& unload) {
        if (frame <= unload.requestFrame) return false;
        unload.operation->Finish();
        unload.operation->ClearScene();
        return true;
    });
    if (state.loads.empty()) return;
    std::vector<PendingLoad> loads = std::move(state.loads);
    state.loads.clear();
    std::vector<PendingLoad> remaining;
    for (auto& load : loads) {
        // The file is read and parsed in the load's first frame, never inside the call that asked for it.
        if (frame > load.requestFrame && !load.read && !ReadNodes(load)) {
            load.operation->Fail();
            if (Scene* scene = manager.GetSceneById(load.sceneId)) manager.UnloadScene(scene);
            continue;
        }
        if (frame <= load.requestFrame || !BuildSome(load, nodesPerFrame)) {
            if (load.totalNodes > 0) load.operation->SetProgress(0.9f * load.builtNodes / load.totalNodes);
            remaining.push_back(std::move(load));
            continue;
        }
        Complete(load, manager);
    }
    for (auto& added : state.loads) remaining.push_back(std::move(added));
    state.loads = std::move(remaining);
}

/// A load of the named scene when its file exists (logged otherwise); nothing is read yet.
std::optional<PendingLoad> Prepare(std::string_view name, bool additive) {
    PendingLoad load;
    load.path = ScenePath(name);
    load.sceneName = SceneNameOf(name);
    if (!SceneFileExists(load.path, load.sceneName)) return std::nullopt;
    load.operation = std::make_shared<SceneLoadOperation>(load.sceneName);
    load.additive = additive;
    return load;
}

/// Creates the load's scene (not loaded) in the loop.
void CreateScene(PendingLoad& load, FrameLoop& loop, const std::shared_ptr<LoaderState>& state) {
    load.requestFrame = loop.FrameCount();
    Scene* scene = loop.Scenes().CreateScene(load.sceneName, false);
    load.sceneId = scene->Id();
    load.operation->SetScene(&loop.Scenes(), scene->Id(), state);
}

FrameLoop* RequireLoop(std::string_view what, std::string_view name) {
    FrameLoop* loop = FrameLoop::Current();
    if (loop == nullptr) Log::Error("Cannot {} scene '{}' without a frame loop", what, name);
    return loop;
}

}  // namespace

std::shared_ptr<SceneLoadOperation> SceneLoader::LoadSceneAsync(std::string_view name, bool additive) {
    FrameLoop* loop = RequireLoop("load", name);
    if (loop == nullptr) return Failed(SceneNameOf(name));
    auto load = Prepare(name, additive);
    if (!load) return Failed(SceneNameOf(name));
    auto state = StateFor(*loop);
    CreateScene(*load, *loop, state);
    auto operation = load->operation;
    state->loads.push_back(std::move(*load));
    return operation;
}

Scene* SceneLoader::LoadScene(std::string_view name, bool additive) {
    FrameLoop* loop = RequireLoop("load", name);
    if (loop == nullptr) return nullptr;
    auto load = Prepare(name, additive);
    if (!load || !ReadNodes(*load)) return nullptr;
    CreateScene(*load, *loop, StateFor(*loop));
    BuildSome(*load, static_cast<int>(load->totalNodes) + 1);
    Complete(*load, loop->Scenes());
    return load->operation->GetScene();
}

std::shared_ptr<SceneLoadOperation> SceneLoader::UnloadSceneAsync(Scene* scene) {
    // The pointer may be stale: nothing reads it before the scene manager knows it as a live scene.
    FrameLoop* loop = FrameLoop::Current();
    if (loop == nullptr) {
        Log::Error("Cannot unload a scene without a frame loop");
        return Failed("");
    }
    SceneManager& manager = loop->Scenes();
    if (!manager.CheckLive(scene, "unload")) return Failed("");
    std::string name = scene->Name();
    auto state = StateFor(*loop);
    std::erase_if(state->loads, [scene](PendingLoad& load) {
        if (load.sceneId != scene->Id()) return false;
        Log::Warning("Loading of scene '{}' was cancelled by its unload", scene->Name());
        load.operation->Fail();
        return true;
    });
    if (!manager.UnloadScene(scene)) return Failed(name);
    auto operation = std::make_shared<SceneLoadOperation>(name);
    operation->SetScene(&manager, scene->Id(), state);
    state->unloads.push_back(PendingUnload{operation, loop->FrameCount()});
    return operation;
}

bool SceneLoader::UnloadScene(Scene* scene) {
    return !UnloadSceneAsync(scene)->HasError();
}

bool SceneLoader::SetActiveScene(Scene* scene) {
    SceneManager* manager = SceneManager::Current();
    if (manager == nullptr) {
        Log::Error("Cannot activate a scene without a frame loop");
        return false;
    }
    return manager->SetActiveScene(scene);
}

int SceneLoader::NodesPerFrame() {
    return nodesPerFrame;
}

void SceneLoader::SetNodesPerFrame(int nodes) {
    nodesPerFrame = std::max(1, nodes);
}

}  // namespace engine
