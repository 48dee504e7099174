// The engine's world facilities beside the same work issued straight to the library underneath, in one run.
// Physics: 1,000 ray casts and 1,000 sphere overlaps in a scene of 2,000 static colliders (boxes and spheres
// on a 100 x 100 field), through engine::Physics and through a Bullet collision world built alike.
// Navigation: one frame of 50 agents walking one navmesh, beside a bare dtCrowd of 50 on the same mesh.
// Behaviour trees: one frame of 50 runners of a ten-node graph. The motor scene: BM_MotorFrame30's physics
// (30 capsule bodies stepped among the actor test scene's boxes, a sphere sweep to the ground each) in plain
// Bullet, the reference for the engine's motor frame. A steady frame allocates nothing
// ("allocs" per iteration).
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <fstream>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/ai/Blackboard.h"
#include "engine/ai/GraphLibrary.h"
#include "engine/ai/GraphOwner.h"
#include "engine/ai/Task.h"
#include "engine/ai/TaskRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace {

// Both physics worlds are built from these three numbers, so a change moves the engine result and
// its plain Bullet counterpart together. The queries are spread over the same field as the
// colliders.
constexpr int kColliders = 2000;
constexpr int kQueries = 1000;
constexpr float kField = 100.0f;

/// One collider of the scene: a box (size) or a sphere (radius in size.x), on layer 0 or 1.
struct Placed {
    // True reads size as full edge lengths; false reads only size.x, as the sphere's diameter, and
    // leaves y and z unused by the shape.
    bool box;
    glm::vec3 position;
    glm::vec3 size;
    // A layer index, not a mask: the Bullet world shifts it into a bit (1 << layer), and a query
    // mask of 1 therefore selects layer 0.
    int layer;
};

/// A query: a ray (origin, direction) or a sphere (origin, radius in direction.x).
struct Query {
    glm::vec3 origin;
    glm::vec3 direction;
};

struct Scene {
    std::vector<Placed> colliders;
    std::vector<Query> rays;
    std::vector<Query> spheres;
};

// Built on the first call and then shared by reference, so each benchmark of the run sees
// identical colliders and queries. The generator has a fixed seed, and one stream feeds all draws:
// adding or removing a draw changes everything generated after it, and with it the hit counts.
const Scene& TheScene() {
    static const Scene scene = [] {
        Scene s;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> field(0.0f, kField);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> size(0.5f, 3.0f);
        for (int i = 0; i < kColliders; ++i) {
            // Shape and layer follow from the index: even is a box, and every fifth goes on layer
            // 1. Of the 2,000 colliders 400 land on layer 1, 200 of each shape, which leaves 800
            // boxes and 800 spheres on layer 0 for the queries to find.
            bool box = i % 2 == 0;
            glm::vec3 extent(size(random), size(random), size(random));
            // A centre at half the height puts a box's underside on y = 0. A sphere takes its
            // height from extent.y but its radius from extent.x, so it can sit above or dip below
            // that plane.
            s.colliders.push_back(
                {box, {field(random), extent.y * 0.5f, field(random)}, extent, i % 5 == 0 ? 1 : 0});
        }
        for (int i = 0; i < kQueries; ++i) {
            // The vertical part lies between -0.4 and 0.2 before normalizing, so rays run mostly
            // level with a downward lean and stay among colliders that are at most three units
            // high or so.
            glm::vec3 direction(unit(random), unit(random) * 0.3f - 0.1f, unit(random));
            s.rays.push_back({{field(random), 2.0f, field(random)}, glm::normalize(direction)});
            // The radius of 3 is repeated as the fixed probe shape in
            // BM_OverlapSphere1000_RawBullet; change both together, or the two benchmarks no
            // longer ask the same question.
            s.spheres.push_back({{field(random), 1.0f, field(random)}, {3.0f, 0.0f, 0.0f}});
        }
        return s;
    }();
    return scene;
}

/// The scene as engine nodes with colliders, in a frame loop of its own.
struct EngineWorld {
    EngineWorld() {
        // Node::Create is given no loop, so this world's loop has to be the current one before the
        // first node is made.
        loop.MakeCurrent();
        for (const Placed& p : TheScene().colliders) {
            engine::Node* node = engine::Node::Create("collider");
            node->SetPosition(p.position);
            node->SetLayer(p.layer);
            if (p.box) {
                node->AddComponent<engine::BoxCollider>()->SetSize(p.size);
            } else {
                node->AddComponent<engine::SphereCollider>()->SetRadius(p.size.x * 0.5f);
            }
        }
        // A few frames run here so that the nodes' first-frame work is over before a benchmark
        // starts timing its queries.
        for (int i = 0; i < 3; ++i) loop.Step();
    }
    engine::FrameLoop loop;
};

/// The same scene as a plain Bullet collision world.
struct RawWorld {
    // Members are built in declaration order, whatever this list says: config, dispatcher and
    // broadphase must stay declared above world, which keeps pointers to all three.
    RawWorld() : dispatcher(&config), world(&dispatcher, &broadphase, &config) {
        for (const Placed& p : TheScene().colliders) {
            std::unique_ptr<btConvexShape> shape;
            if (p.box) {
                // Bullet's box takes half extents while Placed holds full sizes, hence the factor
                // of 0.5.
                shape = std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f);
            } else {
                shape = std::make_unique<btSphereShape>(p.size.x * 0.5f);
            }
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                                  btVector3(p.position.x, p.position.y, p.position.z)));
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            // The layer becomes the group bit and the mask of -1 accepts every group, so filtering
            // is decided by the query's mask alone: layer 0 gives group 1, layer 1 gives group 2.
            world.addCollisionObject(object.get(), 1 << p.layer, -1);
            // The object holds a plain pointer to its shape, and the world one to the object.
            // Moving the unique_ptrs into the vectors, or growing the vectors, leaves the
            // pointed-to objects where they are.
            shapes.push_back(std::move(shape));
            objects.push_back(std::move(object));
        }
        // Each pass refreshes the bounding boxes and the broadphase, and three of them mirror the
        // three frames EngineWorld steps before its queries.
        for (int i = 0; i < 3; ++i) world.performDiscreteCollisionDetection();
    }
    // The vectors are declared after world and so are destroyed before it. The objects have to
    // leave the world here, or its own destructor would reach for freed ones.
    ~RawWorld() {
        for (auto& object : objects) world.removeCollisionObject(object.get());
    }
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCollisionWorld world;
    // Declared before the objects so that the shapes outlive them on destruction.
    std::vector<std::unique_ptr<btConvexShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
};

btVector3 Bt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}

void BM_RayCast1000(benchmark::State& state) {
    EngineWorld world;
    const auto& rays = TheScene().rays;
    int hits = 0;
    // Counting begins only once the world stands, so the nodes and shapes made during set-up do
    // not show up in the per-iteration figure.
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) {
        for (const Query& ray : rays) {
            engine::RaycastHit hit;
            // The reach of 50 units and the mask of 1 (layer 0) have to match the Bullet version,
            // where the ray's end point is origin + direction * 50.
            hits += engine::Physics::Raycast(ray.origin, ray.direction, hit, 50.0f, 1u) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    // hits adds up over all iterations and kAvgIterations divides it by their number: 400 hits per
    // pass over 500 passes is 200,000 / 500 = 400. Compare it with the raw benchmark's counter to
    // see that both did the same work.
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}

void BM_RayCast1000_RawBullet(benchmark::State& state) {
    RawWorld raw;
    const auto& rays = TheScene().rays;
    int hits = 0;
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) {
        for (const Query& ray : rays) {
            btVector3 from = Bt(ray.origin);
            btVector3 to = Bt(ray.origin + ray.direction * 50.0f);
            // The callback remembers the closest hit so far, so each ray needs a new one; a reused
            // one would carry the previous ray's hit over.
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            // Bullet checks the filter both ways. All bits set in the group pass the colliders'
            // own mask, and the mask of 1 then admits layer 0 only, like the engine query's 1u.
            callback.m_collisionFilterGroup = -1;
            callback.m_collisionFilterMask = 1;
            raw.world.rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}

void BM_OverlapSphere1000(benchmark::State& state) {
    EngineWorld world;
    const auto& spheres = TheScene().spheres;
    // One buffer serves all queries, so none of them needs storage of its own. Its 256 slots match
    // those of OverlapCallback, which keeps the cap on results equal on both sides.
    std::array<engine::Collider*, 256> found{};
    int total = 0;
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) {
        for (const Query& sphere : spheres) {
            total += engine::Physics::OverlapSphereNonAlloc(sphere.origin, sphere.direction.x, found, 1u);
        }
    }
    benchmark::DoNotOptimize(total);
    state.counters["found"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

/// Collects each touching object once into a fixed buffer, as a game would with Bullet directly.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper* other, int, int) override {
        // Bullet calls this once per contact point, so a box touching at several points arrives
        // several times; the linear search makes it count once. When the buffer is full, further
        // objects are dropped and count stays at 256.
        const btCollisionObject* object = other->getCollisionObject();
        for (int i = 0; i < count; ++i) {
            if (found[i] == object) return 0;
        }
        if (count < static_cast<int>(found.size())) found[count++] = object;
        return 0;
    }
    std::array<const btCollisionObject*, 256> found{};
    int count = 0;
};

void BM_OverlapSphere1000_RawBullet(benchmark::State& state) {
    RawWorld raw;
    const auto& spheres = TheScene().spheres;
    btSphereShape shape(3.0f);
    // The probe is never added to the world: contactTest takes it as an argument and tests it
    // against what the world holds. One probe is moved from query to query instead of being
    // rebuilt.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    int total = 0;
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) {
        for (const Query& sphere : spheres) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(sphere.origin)));
            // A new callback per query starts with an empty list; a kept one would skip objects
            // that an earlier sphere had already found.
            OverlapCallback callback;
            callback.m_collisionFilterGroup = -1;
            callback.m_collisionFilterMask = 1;
            raw.world.contactTest(&probe, callback);
            total += callback.count;
        }
    }
    benchmark::DoNotOptimize(total);
    state.counters["found"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

/// Rocks its body to and fro so that it never sleeps, and counts the contact callbacks it gets.
class Rocker : public engine::ComponentOf<Rocker> {
public:
    void FixedUpdate() override {
        // Looked up on the first fixed step and kept. The node must carry a RigidBody, since the
        // pointer is used right away; the benchmark adds the body before the Rocker.
        if (!body) body = GetComponent<engine::RigidBody>();
        // Integer division flips the sign every 30 steps: steps 1 to 29 push with +20, 30 to 59
        // with -20, 60 to 89 with +20 again. The bodies thus stay near their start while the force
        // keeps them awake.
        body->AddForce({(++steps / 30) % 2 == 0 ? 20.0f : -20.0f, 0, 0});
    }
    void OnCollisionStay(const engine::Collision&) override { ++stays; }
    void OnTriggerStay(engine::Collider&) override { ++stays; }
    engine::RigidBody* body = nullptr;
    int steps = 0;
    int stays = 0;
};

/// One frame of the 2,000-collider scene with 50 awake dynamic bodies rolling on the ground inside trigger
/// volumes: stepping, pose write-back and contact callbacks.
void BM_PhysicsFrame50Bodies(benchmark::State& state) {
    EngineWorld world;
    engine::Node* floor = engine::Node::Create("floor");
    // The slab covers z from -30 to -10 with its top at y = 0, clear of the field, which starts at
    // z = 0. The bodies therefore do not run into the 2,000 colliders, which still belong to the
    // stepped scene.
    floor->SetPosition({50, -0.5f, -20});
    floor->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 20});
    for (int i = 0; i < 50; ++i) {
        engine::Node* node = engine::Node::Create("body");
        node->SetPosition({2.0f * i, 0.5f, -20});
        node->AddComponent<engine::SphereCollider>();
        node->AddComponent<engine::RigidBody>()->SetConstraints(engine::kFreezeRotation);
        node->AddComponent<Rocker>();
        engine::Node* zone = engine::Node::Create("zone");
        // The zone shares its body's starting position, so the two overlap from the start and
        // trigger callbacks arrive beside those from the floor.
        zone->SetPosition({2.0f * i, 0.5f, -20});
        auto* trigger = zone->AddComponent<engine::BoxCollider>();
        trigger->SetIsTrigger(true);
    }
    // The warm-up lets the bodies settle and contacts come into being before counting starts, so
    // that the timed frames are steady ones.
    for (int i = 0; i < 120; ++i) world.loop.Step();
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) world.loop.Step();
}

}  // namespace

namespace {

constexpr int kAgents = 50;
// Four seconds at 60 frames a second. Dividing the frame number by it gives the leg that Goal
// expects.
constexpr int kRetargetFrames = 240;
constexpr float kStep = 1.0f / 60.0f;

// A 60 x 60 floor with a row of pillars across the middle, so paths bend and agents meet.
void BuildArena() {
    auto box = [](glm::vec3 position, glm::vec3 size, int area) {
        engine::Node* node = engine::Node::Create("box");
        node->SetPosition(position);
        auto* source = node->AddComponent<engine::NavMeshSource>();
        source->SetSize(size);
        source->SetArea(area);
    };
    // The floor's top lies at y = 0 and the pillars, centred at y = 1 and two high, stand on it.
    // They are 2 wide at a spacing of 5, which leaves gaps of 3 between neighbours.
    box({0, -0.5f, 0}, {60, 1, 60}, 0);
    for (int i = -5; i <= 5; ++i) box({i * 5.0f, 1.0f, 0}, {2, 2, 2}, 1);
    // The surface comes last, when all the sources it is to cover already exist.
    engine::Node::Create("navmesh")->AddComponent<engine::NavMeshSurface>();
}

// Agent i starts on one side and walks to the other; every few seconds the goals swap sides.
glm::vec3 Start(int i) {
    // Ten agents to a row, with i / 10 as an integer division giving the row. Agent 23 is in
    // column 3 of row 2: x = -25 + 15 = -10, z = -20 + 3 = -17.
    return {-25.0f + (i % 10) * 5.0f, 0.0f, -20.0f + (i / 10) * 1.5f};
}
glm::vec3 Goal(int i, int leg) {
    const glm::vec3 start = Start(i);
    // An even leg mirrors the start through the arena's centre, so agent 23 goes from (-10, -17)
    // to (10, 17) and the paths cross; an odd leg leads back to the start.
    return leg % 2 == 0 ? glm::vec3(-start.x, 0.0f, 20.0f - (i / 10) * 1.5f) : start;
}

void BM_Agents50(benchmark::State& state) {
    engine::FrameLoop loop;
    loop.MakeCurrent();
    BuildArena();
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        engine::Node* node = engine::Node::Create("agent");
        node->SetPosition(Start(i));
        agents.push_back(node->AddComponent<engine::NavMeshAgent>());
    }
    int frame = 0;
    auto retarget = [&] {
        // The leg comes from the shared frame counter: frames 0 to 239 give leg 0, frame 240 gives
        // leg 1.
        for (int i = 0; i < kAgents; ++i) agents[i]->SetDestination(Goal(i, frame / kRetargetFrames));
    };
    retarget();
    // These steps do not advance frame, so the timed part still begins on leg 0.
    for (int i = 0; i < 5; ++i) loop.Step();
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) {
            // Retargeting happens inside the timed loop, so the cost of 50 new destinations is
            // spread over the iterations, as it is in the raw version.
            if (++frame % kRetargetFrames == 0) retarget();
            loop.Step();
        }
    }
    state.counters["agents"] = kAgents;
}

void BM_Agents50_RawDetour(benchmark::State& state) {
    engine::FrameLoop loop;
    loop.MakeCurrent();
    BuildArena();
    // The engine's mesh, walked by a crowd of our own made the way the engine makes its agents.
    dtNavMesh* mesh = const_cast<dtNavMesh*>(engine::NavMesh::ActiveDetourMesh());
    dtCrowd* crowd = dtAllocCrowd();
    // Room for 128 agents of a radius up to 1; the 50 of radius 0.5 fit well within both limits.
    crowd->init(128, 1.0f, mesh);
    // Zeroed first, so the fields not set below are 0. That makes the agents use query filter 0,
    // the same one retarget passes to findNearestPoly.
    dtCrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = 3.5f;
    // Both ranges scale with the radius: 0.5 * 12 = 6 units for neighbours and walls, 0.5 * 30 =
    // 15 for path optimization.
    params.collisionQueryRange = params.radius * 12.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                         DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    params.separationWeight = 2.0f;
    std::vector<int> ids;
    for (int i = 0; i < kAgents; ++i) {
        const glm::vec3 start = Start(i);
        // Detour reads three consecutive floats from the address of x, which works because a
        // glm::vec3 stores x, y and z side by side.
        ids.push_back(crowd->addAgent(&start.x, &params));
    }
    const float extents[3] = {2, 2, 2};
    int frame = 0;
    auto retarget = [&] {
        for (int i = 0; i < kAgents; ++i) {
            const glm::vec3 goal = Goal(i, frame / kRetargetFrames);
            dtPolyRef ref = 0;
            float nearest[3];
            // A move request needs a polygon as well as a point, so the goal is first snapped to
            // the mesh within 2 units on each axis. If nothing is found, ref stays 0 and Detour
            // refuses the request.
            crowd->getNavMeshQuery()->findNearestPoly(&goal.x, extents, crowd->getFilter(0), &ref, nearest);
            crowd->requestMoveTarget(ids[i], ref, nearest);
        }
    };
    retarget();
    // Sized once before the count starts, so that copying the positions out allocates nothing.
    std::vector<glm::vec3> positions(kAgents);
    for (int i = 0; i < 5; ++i) crowd->update(kStep, nullptr);
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) {
            if (++frame % kRetargetFrames == 0) retarget();
            crowd->update(kStep, nullptr);
            for (int i = 0; i < kAgents; ++i) {
                // Reading every agent's position back gives the raw frame a usable result too, as
                // the engine has to bring its agents' positions to their nodes.
                const float* p = crowd->getAgent(ids[i])->npos;
                positions[i] = {p[0], p[1], p[2]};
            }
            benchmark::DoNotOptimize(positions.data());
        }
    }
    dtFreeCrowd(crowd);
    state.counters["agents"] = kAgents;
}

// Works for "frames" ticks, then succeeds.
class Work : public engine::ActionTask {
public:
    // Makes the count settable from the graph's "settings" under the name "frames"; the member's 3
    // is the default.
    void Fields(engine::TaskFields& fields) override { fields.Setting("frames", frames_); }
    // A task can be started again after it ended or was aborted, so each start counts from zero.
    void OnStart() override { ticks_ = 0; }
    void OnUpdate() override {
        // With frames at 4 the fourth update ends the task; with 1 or less the first one does.
        if (++ticks_ >= frames_) EndAction(true);
    }

private:
    int frames_ = 3;
    int ticks_ = 0;
};

// True while the linked flag is set.
class Flag : public engine::ConditionTask {
public:
    // A parameter rather than a plain setting, so the graph can link it to a blackboard variable,
    // here "alert".
    void Fields(engine::TaskFields& fields) override { fields.Param("value", value_); }
    bool OnCheck() override { return value_.Value(); }

private:
    engine::BBParameter<bool> value_;
};

// Ten nodes: a guarded attack that may interrupt a patrol of waits and work.
nlohmann::json TenNodeTree() {
    using nlohmann::json;
    auto work = [](int frames) { return json{{"type", "Work"}, {"settings", {{"frames", frames}}}}; };
    auto flag = [](bool invert) {
        return json{{"type", "Flag"}, {"invert", invert}, {"settings", {{"value", {{"link", "alert"}}}}}};
    };
    // With the abort mode LowerPriority, an alert that comes up while the patrol runs lets this
    // branch take over.
    json attack = {{"type", "Sequence"}, {"abort", "LowerPriority"}, {"children", {flag(false), work(20)}}};
    // The patrol's first child succeeds only while there is no alert, through an Inverter node
    // around the same flag; flag's own invert argument stays false in both uses.
    json rest = {{"type", "Inverter"}, {"child", flag(false)}};
    json patrol = {
        {"type", "Sequence"},
        {"children", {rest, work(4), {{"type", "Wait"}, {"settings", {{"seconds", 0.1}}}}, work(2)}}};
    // Order is priority: the selector tries the attack before the patrol.
    return {{"kind", "BehaviourTree"}, {"root", {{"type", "Selector"}, {"children", {attack, patrol}}}}};
}

void BM_BehaviourTrees50(benchmark::State& state) {
    engine::FrameLoop loop;
    loop.MakeCurrent();
    // The names have to equal the "type" strings in TenNodeTree. Tasks are registered before the
    // graph that mentions them, and the graph before any owner asks for "Bench".
    engine::TaskRegistry::Register<Work>("Work");
    engine::TaskRegistry::Register<Flag>("Flag");
    engine::GraphLibrary::Register("Bench", TenNodeTree());
    std::vector<engine::Blackboard*> boards;
    for (int i = 0; i < kAgents; ++i) {
        engine::Node* node = engine::Node::Create("actor");
        boards.push_back(node->AddComponent<engine::Blackboard>());
        node->AddComponent<engine::GraphOwner>()->SetGraph("Bench");
    }
    for (int i = 0; i < 5; ++i) loop.Step();
    int frame = 0;
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) {
            if (++frame % 30 == 0) {  // alerts come and go: aborts and restarts in steady frames
                // Each actor is alerted for 30 frames out of 90, with a third of them alerted at a
                // time: at frame 30 those are actors 2, 5, 8 and so on, at frame 60 actors 1, 4,
                // 7. The attack's 20 ticks of work fit into one such window.
                for (int i = 0; i < kAgents; ++i) boards[i]->SetValue("alert", (frame / 30 + i) % 3 == 0);
            }
            loop.Step();
        }
    }
    state.counters["trees"] = kAgents;
}

}  // namespace

BENCHMARK(BM_PhysicsFrame50Bodies)->Unit(benchmark::kMicrosecond);
// One iteration is 1,000 queries, so the microseconds reported here and for the next three read
// directly as nanoseconds per query.
BENCHMARK(BM_RayCast1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RayCast1000_RawBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapSphere1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlapSphere1000_RawBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Agents50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Agents50_RawDetour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BehaviourTrees50)->Unit(benchmark::kMicrosecond);

// The motor frame's essential physics in plain Bullet, the reference the engine's cost is taken against
// in one run: the actor test scene's static boxes, 30 capsule bodies (rotation held, no gravity: the
// soldier's body) driven on the same slow circles as BM_MotorFrame30's walkers, one step of 1/60 s, and one
// sphere sweep to the ground per character. The static boxes are read from the scene file itself.
namespace {

constexpr int kWalkers = 30;

struct RawMotorScene {
    RawMotorScene() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
        std::ifstream file(std::string(REDOUBT_SOURCE_DIR) + "/assets/Scenes/ActorTest.json");
        // With exceptions switched off, a missing or malformed file yields a discarded value
        // instead of a throw. It is not an object, so statics stays empty and the benchmark
        // reports that.
        const nlohmann::json scene = nlohmann::json::parse(file, nullptr, false);
        if (scene.is_object()) {
            for (const auto& root : scene.value("nodes", nlohmann::json::array())) AddBoxes(root);
        }
        for (int i = 0; i < kWalkers; ++i) {
            // Three rows of ten: walker 17 is in column 7 of row 1 and starts at x = -18 + 28 =
            // 10, z = -30 + 5 = -25.
            const btVector3 at(-18.0f + 4.0f * static_cast<float>(i % 10), 1.0f,
                               -30.0f + 5.0f * static_cast<float>(i / 10));
            auto body = std::make_unique<btRigidBody>(1.0f, nullptr, &capsule, btVector3(0, 0, 0));
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
            body->setAngularFactor(0.0f);
            // A body that fell asleep during the pauses would make those frames cheaper and might
            // not wake when only its velocity is set.
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get());
            // Must follow addRigidBody, which gives a dynamic body the world's gravity. Frame
            // applies the fall itself, so gravity left on here would count twice.
            body->setGravity(btVector3(0, 0, 0));
            walkers.push_back(std::move(body));
        }
    }
    // As in RawWorld, the bodies are destroyed before the world, so they have to be taken out of
    // it first.
    ~RawMotorScene() {
        for (auto& body : walkers) world.removeRigidBody(body.get());
        for (auto& body : statics) world.removeRigidBody(body.get());
    }

    // Walks the node tree depth first and makes one static body per BoxCollider. A node's own
    // position and rotation are used as world values; nothing is handed down from the parent.
    void AddBoxes(const nlohmann::json& node) {
        auto vec = [&](const char* key, glm::vec3 fallback) {
            const auto it = node.find(key);
            // A key that is absent, not an array or not three long falls back to the given value,
            // so a node without a "rotation" is unrotated.
            if (it == node.end() || !it->is_array() || it->size() != 3) return fallback;
            return glm::vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
        };
        for (const auto& component : node.value("components", nlohmann::json::array())) {
            if (component.value("type", "") != "BoxCollider") continue;
            const auto size = component.value("size", std::vector<float>{1, 1, 1});
            const glm::vec3 position = vec("position", glm::vec3(0.0f));
            // The file's angles are degrees, while glm builds the quaternion from radians.
            const glm::quat rotation(glm::radians(vec("rotation", glm::vec3(0.0f))));
            auto shape = std::make_unique<btBoxShape>(btVector3(size[0], size[1], size[2]) * 0.5f);
            // A mass of 0 is what makes a body static in Bullet, and addRigidBody then puts it in
            // the static filter group that the ground sweep looks for.
            auto body = std::make_unique<btRigidBody>(0.0f, nullptr, shape.get());
            body->setWorldTransform(btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w),
                                                btVector3(position.x, position.y, position.z)));
            world.addRigidBody(body.get());
            boxes.push_back(std::move(shape));
            statics.push_back(std::move(body));
        }
        for (const auto& child : node.value("children", nlohmann::json::array())) AddBoxes(child);
    }

    void Frame() {
        ++frame;
        // Of every 240 frames the walkers move for 180 and stand for 60, three seconds and one.
        const bool pause = frame % 240 >= 180;
        for (int i = 0; i < kWalkers; ++i) {
            btRigidBody& body = *walkers[static_cast<size_t>(i)];
            // The heading turns 0.01 rad a frame, 0.6 rad a second, so a walker at 3.5 follows a
            // circle of radius 3.5 / 0.6, about 5.8, and one at 1.75 half of that. The 0.7 rad per
            // index keeps them from moving in step.
            const float heading = 0.01f * static_cast<float>(frame) + 0.7f * static_cast<float>(i);
            const float speed = pause ? 0.0f : (i % 2 ? 3.5f : 1.75f);
            const btVector3 velocity = body.getLinearVelocity();
            // Only the horizontal velocity is replaced. The vertical one is kept and lowered by
            // one frame of gravity, 9.81 / 60 = 0.1635, so falling builds up over frames and
            // contacts can still stop it.
            body.setLinearVelocity(btVector3(std::sin(heading) * speed, velocity.y() - 9.81f / 60.0f,
                                             std::cos(heading) * speed));
        }
        // Zero substeps tells Bullet to take exactly one step of the given length, without
        // accumulating or interpolating time.
        world.stepSimulation(1.0f / 60.0f, 0, 1.0f / 60.0f);
        for (auto& body : walkers) {
            // The capsule reaches 1.3 / 2 + 0.35 = 1 below its centre. The probe's centre travels
            // from 0.25 to 0.95 below it, so its lowest point ends 0.3 under the feet; on flat
            // ground it touches after 0.4 of the 0.7.
            const btVector3 from = body->getWorldTransform().getOrigin() + btVector3(0, -0.25f, 0);
            const btVector3 to = from - btVector3(0, 0.7f, 0);
            btCollisionWorld::ClosestConvexResultCallback callback(from, to);
            // Limits the sweep to the static boxes; without it the probe, which starts inside its
            // own walker's capsule, would hit that.
            callback.m_collisionFilterMask = btBroadphaseProxy::StaticFilter;
            world.convexSweepTest(&probe, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), callback);
            grounded += callback.hasHit() ? 1 : 0;
        }
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    // Bullet's capsule height is the distance between the two cap centres, so the full height is
    // 1.3 + 2 * 0.35 = 2. All walkers share this one shape.
    btCapsuleShape capsule{0.35f, 1.3f};
    btSphereShape probe{0.35f};
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::vector<std::unique_ptr<btRigidBody>> statics;
    std::vector<std::unique_ptr<btRigidBody>> walkers;
    long frame = 0;
    long grounded = 0;
};

void BM_MotorScene30_RawBullet(benchmark::State& state) {
    RawMotorScene scene;
    // Without boxes the walkers would just fall, and the time would describe a different scene;
    // the run is reported as an error instead.
    if (scene.statics.empty()) {
        state.SkipWithError("the actor test scene's boxes did not load");
        return;
    }
    for (int i = 0; i < 900; ++i) scene.Frame();
    // Drops the sweeps of the warm-up, so the counter covers timed frames only. It reads 30 when
    // every walker finds ground in every frame.
    scene.grounded = 0;
    {
        benchsupport::CountAllocations allocs(state);
        for (auto _ : state) scene.Frame();
    }
    state.counters["grounded"] =
        benchmark::Counter(static_cast<double>(scene.grounded), benchmark::Counter::kAvgIterations);
    state.counters["boxes"] = static_cast<double>(scene.statics.size());
}

}  // namespace

BENCHMARK(BM_MotorScene30_RawBullet)->Unit(benchmark::kMillisecond);

// Animation: one frame of 50 animators, each a humanoid rig of 12 bones playing a two-layer controller whose
// base layer walks between idle, walk and run on a float, so transitions, pose blending and events all run.
namespace {

constexpr const char* kWalkerController = R"({
  "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Fire", "type": "Trigger"}],
  "layers": [{"name": "Base", "states": [
      {"name": "Idle", "loop": true, "pose": {"Hips": {"position": [0, 1, 0]}, "Spine": {"rotation": [0, 0, 0]}},
       "transitions": [{"to": "Walk", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}],
                        "duration": 0.2}]},
      {"name": "Walk", "length": 0.8, "loop": true, "rootMotion": [0, 0, 1.5],
       "pose": {"Hips": {"position": [0, 0.95, 0]}, "LeftUpperLeg": {"rotation": [30, 0, 0]},
                "RightUpperLeg": {"rotation": [-30, 0, 0]}, "Spine": {"rotation": [5, 0, 0]}},
       "events": [{"time": 0.2, "message": "Footstep"}, {"time": 0.6, "message": "Footstep"}],
       "transitions": [{"to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.1}],
                        "duration": 0.2},
                       {"to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.6}],
                        "duration": 0.2}]},
      {"name": "Run", "length": 0.6, "loop": true, "rootMotion": [0, 0, 4],
       "pose": {"Hips": {"position": [0, 0.9, 0]}, "LeftUpperLeg": {"rotation": [50, 0, 0]},
                "RightUpperLeg": {"rotation": [-50, 0, 0]}, "Spine": {"rotation": [15, 0, 0]}},
       "transitions": [{"to": "Walk", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.6}],
                        "duration": 0.2}]}]},
    {"name": "Gun", "weight": 1, "states": [
      {"name": "Hold", "pose": {"RightUpperArm": {"rotation": [0, 0, 80]}, "RightLowerArm": {"rotation": [0, 40, 0]}},
       "transitions": [{"to": "Shoot", "conditions": [{"parameter": "Fire"}], "duration": 0.05}]},
      {"name": "Shoot", "length": 0.3, "pose": {"RightUpperArm": {"rotation": [0, 0, 85]}},
       "transitions": [{"to": "Hold", "exitTime": 1, "duration": 0.05}]}]}]
})";

/// A humanoid skeleton of 12 bones under the root.
void BuildSkeleton(engine::Node* root) {
    engine::Node* hips = engine::Node::Create("Hips", root);
    engine::Node* spine = engine::Node::Create("Spine", hips);
    engine::Node* chest = engine::Node::Create("Chest", spine);
    // The inner call runs first and its node becomes the parent: Neck under Chest, then Head under
    // Neck. The hand and foot below are chained the same way.
    engine::Node::Create("Head", engine::Node::Create("Neck", chest));
    engine::Node* arm = engine::Node::Create("RightUpperArm", chest);
    engine::Node::Create("RightHand", engine::Node::Create("RightLowerArm", arm));
    engine::Node* left = engine::Node::Create("LeftUpperLeg", hips);
    engine::Node::Create("LeftFoot", engine::Node::Create("LeftLowerLeg", left));
    engine::Node* right = engine::Node::Create("RightUpperLeg", hips);
    engine::Node::Create("RightLowerLeg", right);
}

void BM_Animators50(benchmark::State& state) {
    engine::FrameLoop loop;
    loop.MakeCurrent();
    std::string error;
    // Parsed once and handed to all 50 animators, so parsing stays out of the timed part.
    auto controller =
        engine::AnimatorController::Parse(nlohmann::json::parse(kWalkerController), "Walker", error);
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < 50; ++i) {
        engine::Node* root = engine::Node::Create("Walker");
        root->SetPosition(glm::vec3(static_cast<float>(i), 0, 0));
        // The bones are in place before the animator is added and given a controller whose poses
        // refer to them by name.
        BuildSkeleton(root);
        auto* animator = root->AddComponent<engine::Animator>();
        animator->SetController(controller);
        animator->SetApplyRootMotion(true);
        animators.push_back(animator);
    }
    int frame = 0;
    auto drive = [&] {
        ++frame;
        for (size_t i = 0; i < animators.size(); ++i) {
            // Each walker changes pace every second and fires now and then, out of step with the others.
            const int phase = (frame / 60 + static_cast<int>(i)) % 3;
            // At frame 120 walker 4 has phase (2 + 4) % 3 = 0 and stands, while walker 5 has phase
            // 1 and walks. Each goes through stand, walk and run in 180 frames.
            animators[i]->SetFloat("Speed", phase == 0 ? 0.0f : phase == 1 ? 0.4f : 1.0f);
            // A walker fires every 45 frames, 0.75 s at 60 a second, which leaves time for the 0.3
            // s Shoot state and its blends to finish. On a given frame at most two of the 50 fire.
            if ((frame + static_cast<int>(i)) % 45 == 0) animators[i]->SetTrigger("Fire");
        }
        loop.Step();
    };
    for (int i = 0; i < 240; ++i) drive();  // warm: every state and transition has been visited
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) drive();
}

}  // namespace

BENCHMARK(BM_Animators50)->Unit(benchmark::kMicrosecond);
