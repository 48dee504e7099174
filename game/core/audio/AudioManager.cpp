#include "game/core/audio/AudioManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/Time.h"

namespace game {

namespace {

using SourceHandle = engine::Handle<engine::AudioSource>;

/// The idle sources in the order they were queued: a ring over storage that only grows (doubling) when
/// every slot is taken, so taking and queueing never allocate once it is as large as the pool.
class IdleQueue {
public:
    int Size() const { return count_; }
    bool Empty() const { return count_ == 0; }

    void Push(engine::AudioSource* source) {
        if (count_ == static_cast<int>(slots_.size())) grow();
        slots_[index(count_)] = source;
        ++count_;
    }
    /// The oldest entry, taken out (it may read as null: destroyed from outside).
    engine::AudioSource* Pop() {
        engine::AudioSource* source = slots_[index(0)].Get();
        slots_[index(0)] = nullptr;
        head_ = index(1);
        --count_;
        return source;
    }
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (int i = 0; i < count_; ++i) visit(slots_[index(i)]);
    }
    void Clear() {
        for (auto& slot : slots_) slot = nullptr;
        head_ = count_ = 0;
    }

private:
    size_t index(int offset) const { return (static_cast<size_t>(head_ + offset)) % slots_.size(); }
    void grow() {
        std::vector<SourceHandle> larger(slots_.empty() ? 16 : slots_.size() * 2);
        for (int i = 0; i < count_; ++i) larger[static_cast<size_t>(i)] = slots_[index(i)];
        slots_.swap(larger);
        head_ = 0;
    }

    std::vector<SourceHandle> slots_;
    int head_ = 0;
    int count_ = 0;
};

/// A source whose clip is playing: it goes back at endTime, and never in the frame it started.
struct Playing {
    SourceHandle source;
    double endTime = 0.0;
    int64_t frame = 0;
};

struct Pool {
    engine::Handle<AudioManager> instance;
    engine::Handle<engine::Node> audioRoot;
    IdleQueue idle;
    std::vector<Playing> playing;
};

Pool& State() {
    static Pool pool;
    return pool;
}

}  // namespace

AudioManager* AudioManager::instance() {
    return State().instance.Get();
}

engine::Node* AudioManager::audioRoot() {
    return State().audioRoot.Get();
}

int AudioManager::Count() {
    return State().idle.Size();
}

int AudioManager::PlayingCount() {
    return static_cast<int>(State().playing.size());
}

void AudioManager::Awake() {
    Pool& pool = State();
    if (!pool.instance) {
        // Sources of a manager that is gone (its run or its frame loop ended) are not ours to hand out.
        pool.idle.Clear();
        pool.playing.clear();
    }
    // Room for the sounds of a busy fight, so the first volleys do not grow the list one by one.
    pool.playing.reserve(64);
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
    if (pool.instance.Get() == nullptr || !clip) return;
    engine::AudioSource* source = nullptr;
    while (source == nullptr && !pool.idle.Empty()) source = pool.idle.Pop();  // a destroyed one is skipped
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
    pool.playing.push_back(
        {source, engine::Time::GameTimeAsDouble() + clip->Length(), engine::Time::FrameCount()});
}

// Entries keep their order, so sources that end in the same frame are queued in the order they started.
void AudioManager::Update() {
    Pool& pool = State();
    if (pool.instance.Get() != this) return;
    const double now = engine::Time::GameTimeAsDouble();
    const int64_t frame = engine::Time::FrameCount();
    size_t kept = 0;
    for (size_t i = 0; i < pool.playing.size(); ++i) {
        Playing& entry = pool.playing[i];
        engine::AudioSource* source = entry.source.Get();
        if (source == nullptr) continue;  // destroyed from outside: nothing to return
        if (entry.frame < frame && entry.endTime <= now) {
            source->Stop();
            source->GetNode()->SetActive(false);
            pool.idle.Push(source);
            continue;
        }
        if (kept != i) pool.playing[kept] = entry;
        ++kept;
    }
    pool.playing.resize(kept);
}

void AudioManager::CleanupAudioSources() {
    Pool& pool = State();
    auto destroy = [](const SourceHandle& handle) {
        if (engine::AudioSource* source = handle.Get()) {
            source->Stop();
            engine::Object::Destroy(source->GetNode());
        }
    };
    pool.idle.ForEach(destroy);
    for (const Playing& entry : pool.playing) destroy(entry.source);
    pool.idle.Clear();
    pool.playing.clear();
}

}  // namespace game
