/*
 * Draws a weapon's sight line with a scrolling texture, a pulsing width and a dot where it lands.
 * Start finds the renderers, creates the hidden dot and starts a routine that keeps varying aniDir
 * and minWidth. Update reads both values, casts a ray if asked to, and hands the resulting length
 * to setLength, which fits the line and its textures to it.
 */
#include "game/combat/LaserScope.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/RoutineWaits.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "engine/template/Template.h"
#include "game/actors/Actor.h"
#include "game/core/Layers.h"

namespace game {

namespace {
const std::string kMainTex = "_MainTex";
const std::string kNoiseTex = "_NoiseTex";
}  // namespace

// The dot and the found renderers belong to one sight: a copy finds and makes its own at its start.
LaserScope::LaserScope(const LaserScope& other)
    : engine::ComponentOf<LaserScope>(other),
      MaxDistance(other.MaxDistance),
      scrollSpeed(other.scrollSpeed),
      pulseSpeed(other.pulseSpeed),
      HasNoise(other.HasNoise),
      noiseSize(other.noiseSize),
      UseCustomWidth(other.UseCustomWidth),
      maxWidth(other.maxWidth),
      minWidth(other.minWidth),
      CheckRayCast(other.CheckRayCast),
      pointer(other.pointer),
      GroupId(other.GroupId),
      aniDir(other.aniDir) {}

void LaserScope::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "MaxDistance", MaxDistance);
    FieldReader::Read(fields, "scrollSpeed", scrollSpeed);
    FieldReader::Read(fields, "pulseSpeed", pulseSpeed);
    FieldReader::Read(fields, "HasNoise", HasNoise);
    FieldReader::Read(fields, "noiseSize", noiseSize);
    FieldReader::Read(fields, "UseCustomWidth", UseCustomWidth);
    FieldReader::Read(fields, "maxWidth", maxWidth);
    FieldReader::Read(fields, "minWidth", minWidth);
    FieldReader::Read(fields, "CheckRayCast", CheckRayCast);
    FieldReader::Read(fields, "pointer", pointer);
    FieldReader::Read(fields, "GroupId", GroupId);
    FieldReader::Read(fields, "aniDir", aniDir);
    // Written as a negated comparison so that NaN is replaced too.
    if (!(MaxDistance > 0.0f)) {
        engine::Log::Warning("LaserScope field 'MaxDistance' must be above 0; 50 is kept");
        MaxDistance = 50.0f;
    }
    // This is only the starting value; drift goes on changing it and keeps it within the same
    // range.
    if (!(minWidth >= 0.0f && minWidth <= 1.0f)) {
        engine::Log::Warning("LaserScope field 'minWidth' must be within 0..1; 0.2 is kept");
        minWidth = 0.2f;
    }
}

// The renderers and the dot are held by handles and tested at each use, so a sight lacking any of
// them still runs the rest.
void LaserScope::Start() {
    lRenderer = GetComponent<engine::LineRenderer>();
    renderer = GetComponent<engine::Renderer>();
    if (pointer) {
        if (engine::Node* dot = pointer->Instantiate(GetNode())) {
            dot->SetLocalPosition(glm::vec3(0.0f));
            dot->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            // Hidden until Update finds a surface to put it on.
            dot->SetActive(false);
            pointerInst = dot;
        }
    }
    StartRoutine(drift());
}

// Each pass moves the values part of the way to a random target, so they wander without large
// jumps. An aniDir of 1 with a draw of 1.5 becomes 1.05; a minWidth of 0.2 with a draw of 1
// becomes 0.36. The loaded values fade out over the passes.
engine::Routine LaserScope::drift() {
    while (true) {
        aniDir = 0.9f * aniDir + 0.1f * engine::Random::Range(0.5f, 1.5f);
        // Gives up control in each pass even when the random wait below comes out as 0.
        co_await engine::WaitFrame();
        minWidth = 0.8f * minWidth + 0.2f * engine::Random::Range(0.1f, 1.0f);
        co_await engine::WaitSeconds(2.0f * engine::Random::Range(0.0f, 1.0f));
    }
}

void LaserScope::setLength(float d) {
    // The far end is point 1, so the line needs at least two points.
    if (engine::LineRenderer* line = lRenderer.Get(); line && line->PositionCount() > 1)
        line->SetPosition(1, glm::vec3(0.0f, 0.0f, d));
    engine::Renderer* shown = renderer.Get();
    engine::Material* material = shown ? shown->GetMaterial() : nullptr;
    if (!material) return;
    glm::vec2 scale = material->GetTextureScale(kMainTex);
    // Tiling grows with length, so the pattern keeps its density: 50 units give 5 repeats and 10
    // units give 1. The y scale stays as it was.
    scale.x = d * 0.1f;
    material->SetTextureScale(kMainTex, scale);
    if (HasNoise) material->SetTextureScale(kNoiseTex, glm::vec2(d * 0.1f * noiseSize, noiseSize));
}

void LaserScope::Update() {
    engine::Renderer* shown = renderer.Get();
    if (engine::Material* material = shown ? shown->GetMaterial() : nullptr) {
        glm::vec2 offset = material->GetTextureOffset(kMainTex);
        // Adds to the previous offset, so a change of aniDir alters the speed without making the
        // texture jump.
        offset.x += engine::Time::DeltaTime() * aniDir * scrollSpeed;
        material->SetTextureOffset(kMainTex, offset);
        if (HasNoise)
            material->SetTextureOffset(kNoiseTex,
                                       glm::vec2(-engine::Time::GameTime() * aniDir * scrollSpeed, 0.0f));
    }
    // The pulse runs between 0 and 1 with minWidth as its floor. With minWidth 0.2 and maxWidth
    // 0.5, the line's width swings between 0.1 and 0.5.
    if (UseCustomWidth) {
        if (engine::LineRenderer* line = lRenderer.Get()) {
            const float w =
                std::max(minWidth, engine::Mathf::PingPong(engine::Time::GameTime() * pulseSpeed, 1.0f)) *
                maxWidth;
            line->startWidth = w;
            line->endWidth = w;
        }
    }
    engine::Node* node = GetNode();
    if (CheckRayCast) {
        const int count = engine::Physics::RaycastNonAlloc(
            node->Position(), node->Forward(), _hits, MaxDistance,
            static_cast<uint32_t>(Layers::Get().ObstacleLayerMasks), engine::QueryTriggers::Ignore);
        // The loop compares distances itself and so does not rely on the order of the hits.
        const engine::RaycastHit* nearest = nullptr;
        for (int i = 0; i < count; ++i) {
            const engine::RaycastHit& hit = _hits[static_cast<size_t>(i)];
            engine::Node* hitNode = hit.GetNode();
            if (!hitNode) continue;
            // Actors of the sight's own group don't stop the beam; it goes on to whatever lies
            // behind them.
            if (const Actor* actor = hitNode->GetComponent<Actor>(); actor && actor->GroupId == GroupId)
                continue;
            if (hit.distance < MaxDistance && (!nearest || hit.distance < nearest->distance)) nearest = &hit;
        }
        if (nearest) {
            setLength(nearest->distance);
            if (engine::Node* dot = pointerInst.Get()) {
                dot->SetActive(true);
                // Pulls the dot 1% of the way back to the sight, so it doesn't sink into the
                // surface: 0.2 units for a hit 20 away.
                const glm::vec3 at = nearest->point + (node->Position() - nearest->point) * 0.01f;
                dot->SetPositionAndRotation(at, engine::Quat::LookRotation(nearest->normal, node->Up()));
            }
            // Leaves before the fallback below, which would hide the dot and stretch the line to
            // full length.
            return;
        }
    }
    // Reached when the ray check is off or no hit counted.
    if (engine::Node* dot = pointerInst.Get()) dot->SetActive(false);
    setLength(MaxDistance);
}

void LaserScope::OnDisable() {
    // Update is what normally hides the dot, so a disabled sight has to do it here; the next
    // Update after enabling shows it again if there is a hit.
    if (engine::Node* dot = pointerInst.Get()) dot->SetActive(false);
}

}  // namespace game
