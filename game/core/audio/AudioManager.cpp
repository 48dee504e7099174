#include "game/core/audio/AudioManager.h"

#include <algorithm>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "engine/scene/RoutineWaits.h"

namespace game {

namespace {

struct Pool {
    engine::Handle<AudioManager> instance;
    engine::Handle<engine::Node> audioRoot;
    std::deque<engine::Handle<engine::AudioSource>> idle;
    std::vector<engine::Handle<engine::AudioSource>> busy;
};

Pool& State() {
    static Pool pool;
    return pool;
}

void Forget(std::vector<engine::Handle<engine::AudioSource>>& list, engine::AudioSource* source) {
    auto it = std::find_if(list.begin(), list.end(), [source](const auto& h) { return h.Get() == source; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

AudioManager* AudioManager::instance() {
    return State().instance.Get();
}

engine::Node* AudioManager::audioRoot() {
    return State().audioRoot.Get();
}

int AudioManager::Count() {
    return static_cast<int>(State().idle.size());
}

void AudioManager::Awake() {
    Pool& pool = State();
    if (!pool.instance) {
        // Sources of a manager that is gone (its run or its frame loop ended) are not ours to hand out.
        pool.idle.clear();
        pool.busy.clear();
    }
    pool.instance = this;
    engine::Node* root = engine::Node::Create("Audio Root");
    engine::Object::DontDestroyOnLoad(root);
    pool.audioRoot = root;
}

void AudioManager::OnDestroy() {
    Pool& pool = State();
    if (pool.instance.Get() == this) pool.instance = nullptr;
}

void AudioManager::PlayClipAtPoint(const engine::AudioClipPtr& clip, glm::vec3 position, float volume) {
    Pool& pool = State();
    AudioManager* host = pool.instance.Get();
    if (host == nullptr || !clip) return;
    engine::AudioSource* source = nullptr;
    while (source == nullptr && !pool.idle.empty()) {
        source = pool.idle.front().Get();  // a source destroyed from outside is skipped
        pool.idle.pop_front();
    }
    if (source != nullptr) {
        source->GetNode()->SetActive(true);
    } else {
        engine::Node* root = pool.audioRoot.Get();
        if (root == nullptr) return;
        engine::Node* node = engine::Node::Create("Public Audio Source", root);
        source = node->AddComponent<engine::AudioSource>();
        source->SetSpatialBlend(1.0f);
        source->SetLoop(false);
    }
    source->GetNode()->SetPosition(position);
    source->SetClip(clip);
    source->SetVolume(volume);
    source->Play();
    pool.busy.emplace_back(source);
    host->StartRoutine(host->Recycle(source, clip->Length()));
}

engine::Routine AudioManager::Recycle(engine::Handle<engine::AudioSource> source, float length) {
    co_await engine::WaitSeconds(length);
    engine::AudioSource* played = source.Get();
    if (played == nullptr) co_return;
    Pool& pool = State();
    Forget(pool.busy, played);
    played->Stop();
    played->GetNode()->SetActive(false);
    pool.idle.emplace_back(played);
}

void AudioManager::CleanupAudioSources() {
    Pool& pool = State();
    if (AudioManager* host = pool.instance.Get()) host->StopAllRoutines();
    auto destroy = [](const engine::Handle<engine::AudioSource>& handle) {
        if (engine::AudioSource* source = handle.Get()) {
            source->Stop();
            engine::Object::Destroy(source->GetNode());
        }
    };
    std::for_each(pool.idle.begin(), pool.idle.end(), destroy);
    std::for_each(pool.busy.begin(), pool.busy.end(), destroy);
    pool.idle.clear();
    pool.busy.clear();
}

}  // namespace game
