/*
 * Models a particle effect as a clock and an emission window, not as individual particles: the
 * live count is worked out from time, lifetime and rate when asked. Play starts the clock and
 * joins the RenderSystem through Watch; Advance moves the clock through Step, which also detects
 * the end and leaves again. Stop and Clear write time marks, then call Step with 0 so the end test
 * runs at once. Settings that must be finite are read through Used, and ForEach spreads a control
 * over the node's tree.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Finite.h"
#include "engine/render/RenderSystem.h"
#include "engine/template/FieldReader.h"

namespace engine {

namespace {
constexpr float kForever = std::numeric_limits<float>::infinity();
}

// watched_ is left at its default: it records that one particular object is in the RenderSystem,
// and the copy has not been added.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : ComponentOf(other),
      duration(other.duration),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      useUnscaledTime(other.useUnscaledTime),
      startLifetime(other.startLifetime),
      maxParticles(other.maxParticles),
      emission(other.emission),
      playing_(other.playing_),
      paused_(other.paused_),
      emitting_(other.emitting_),
      time_(other.time_),
      stoppedAt_(other.stoppedAt_),
      clearedAt_(other.clearedAt_),
      used_(other.used_) {}

ParticleSystem::~ParticleSystem() {
    ForgetNonFinite(this);
}

// Clamps lifetime and rate to zero or more only when a new value was accepted; duration is not
// clamped, so Time handles a cycle of zero or less itself.
const ParticleSystem::Settings& ParticleSystem::Used() const {
    AssignFinite(used_.duration, duration, this, "ParticleSystem", "duration");
    if (AssignFinite(used_.startLifetime, startLifetime, this, "ParticleSystem", "startLifetime"))
        used_.startLifetime = std::max(0.0f, used_.startLifetime);
    if (AssignFinite(used_.rateOverTime, emission.rateOverTime, this, "ParticleSystem", "rateOverTime"))
        used_.rateOverTime = std::max(0.0f, used_.rateOverTime);
    return used_;
}

namespace {

// Collects the systems of a tree (inactive nodes included, depth first as GetComponentsInChildren) into
// the fixed buffer; false when the tree holds more than it takes.
template <size_t N>
bool CollectSystems(const Node& node, std::array<ParticleSystem*, N>& found, size_t& count) {
    for (int i = 0; i < node.ComponentCount(); ++i) {
        if (auto* system = dynamic_cast<ParticleSystem*>(node.ComponentAtIndex(i))) {
            if (count == N) return false;
            found[count++] = system;
        }
    }
    for (int i = 0; i < node.ChildCount(); ++i) {
        if (!CollectSystems(*node.GetChild(i), found, count)) return false;
    }
    return true;
}

}  // namespace

// The systems are collected before any is acted on (an action may change the tree). An effect's usual
// handful fits a buffer on the stack, so replaying a muzzle flash every shot allocates nothing.
template <typename Action>
void ParticleSystem::ForEach(bool withChildren, Action action) {
    if (!withChildren) {
        action(*this);
        return;
    }
    std::array<ParticleSystem*, 16> systems{};
    size_t count = 0;
    // A tree of 17 systems overflows the 16 slots, and the partial buffer is then ignored in
    // favour of the heap list. No action has run yet, so no system gets it twice.
    if (CollectSystems(*GetNode(), systems, count)) {
        for (size_t i = 0; i < count; ++i) action(*systems[i]);
        return;
    }
    for (ParticleSystem* system : GetNode()->GetComponentsInChildren<ParticleSystem>(true)) action(*system);
}

void ParticleSystem::Watch(bool on) {
    // Keeps Add and Remove paired. watched_ changes only once a RenderSystem is found, so a call
    // that finds none can be repeated later.
    if (on == watched_) return;
    RenderSystem* system = RenderSystem::Current(on);
    if (!system) return;
    watched_ = on;
    if (on) {
        system->Add(*this);
    } else {
        system->Remove(*this);
    }
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& system) {
        if (!system.playing_) {
            system.time_ = 0.0f;
            system.clearedAt_ = 0.0f;
            system.stoppedAt_ = kForever;
            system.playing_ = true;
            system.emitting_ = true;
        }
        system.paused_ = false;
        // An inactive system is marked as playing but joins the RenderSystem only in OnEnable.
        if (system.IsActiveAndEnabled()) system.Watch(true);
    });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& system) {
        if (!system.playing_) return;
        system.emitting_ = false;
        // A second Stop keeps the earlier mark: stopped at 2 and again at 3, emission ended at 2.
        system.stoppedAt_ = std::min(system.stoppedAt_, system.time_);
        if (behavior == StopBehavior::StopEmittingAndClear) system.clearedAt_ = system.time_;
        system.Step(0.0f);
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& system) { system.paused_ = system.playing_; });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& system) {
        // Particles born before this mark no longer count; a system still emitting goes on from
        // here.
        system.clearedAt_ = system.time_;
        system.Step(0.0f);
    });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    if (!IsFinite(t)) {
        WarnNonFinite(this, "ParticleSystem", "Simulate");
        return;
    }
    ForEach(withChildren, [t, restart](ParticleSystem& system) {
        // Forces Play to reset the clock. Play gets false because ForEach already visits the
        // children.
        if (restart) system.playing_ = false;
        system.Play(false);
        system.Step(std::max(0.0f, t));
        system.paused_ = system.playing_;
    });
}

float ParticleSystem::EmissionEnd() const {
    return std::min(stoppedAt_, loop ? kForever : Used().duration);
}

float ParticleSystem::Time() const {
    const float cycle = Used().duration;
    if (cycle <= 0.0f) return 0.0f;
    // With a cycle of 5, a looping clock of 12 reads 2, and one that does not loop holds at 5.
    float t = std::min(time_, EmissionEnd());
    return loop ? std::fmod(t, cycle) : std::min(t, cycle);
}

int ParticleSystem::ParticleCount() const {
    if (!playing_ || !emission.enabled) return 0;
    const Settings& used = Used();
    // Live particles are those born between from and to. With duration 5, lifetime 2, rate 10 and
    // the clock at 6, that is 4 to 5, so 10 particles; at 7 the window is empty.
    float from = std::max({0.0f, time_ - used.startLifetime, clearedAt_});
    float to = std::min(time_, EmissionEnd());
    if (to <= from) return 0;
    // Both factors are finite and not negative: the product is a count or +infinity, and the cap applies.
    float count = std::floor((to - from) * used.rateOverTime);
    return static_cast<int>(std::min(count, static_cast<float>(std::max(0, maxParticles))));
}

void ParticleSystem::Step(float seconds) {
    // Read at every step, so a setting spoiled later falls back on the one the system was playing with.
    const Settings& used = Used();
    if (!IsFinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    // Held below the float's end, so the clock itself never becomes infinite.
    time_ = std::min(time_ + seconds, std::numeric_limits<float>::max());
    float emitEnd = EmissionEnd();
    if (time_ >= emitEnd) emitting_ = false;
    // Done once emission ended and the last particle born (or left after a clear) has died.
    if (!emitting_ && (time_ >= emitEnd + used.startLifetime || clearedAt_ >= emitEnd)) {
        // Without looping, duration 5 and lifetime 2 lead here at 7. This can run inside Advance,
        // so the RenderSystem may lose this entry during that call.
        playing_ = false;
        paused_ = false;
        Watch(false);
    }
}

void ParticleSystem::Advance(float scaledStep, float unscaledStep) {
    if (!playing_ || paused_) return;
    Step(useUnscaledTime ? unscaledStep : scaledStep);
}

void ParticleSystem::Load(const nlohmann::json& fields) {
    FieldReader::Read(fields, "duration", duration);
    FieldReader::Read(fields, "loop", loop);
    FieldReader::Read(fields, "playOnAwake", playOnAwake);
    FieldReader::Read(fields, "useUnscaledTime", useUnscaledTime);
    FieldReader::Read(fields, "startLifetime", startLifetime);
    FieldReader::Read(fields, "maxParticles", maxParticles);
    auto module = fields.find("emission");
    if (module != fields.end() && module->is_object()) {
        FieldReader::Read(*module, "enabled", emission.enabled);
        FieldReader::Read(*module, "rateOverTime", emission.rateOverTime);
    }
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnEnable() {
    // Disabling leaves playing_ and the clock alone, so an interrupted effect resumes where it
    // was.
    if (playing_) Watch(true);
}

void ParticleSystem::OnDisable() {
    Watch(false);
}

}  // namespace engine
