// Ground sensing of characters: 30 capsule characters over a field of 400 static boxes (flat tops, ramps
// and edges), each detecting its ground and sweeping ahead once per iteration, as the rigid-body movement
// does every physics step. Steady detection allocates nothing ("allocs" per iteration).
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Quat.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/GroundDetection.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"

namespace {

// Builds a scene once in the constructor, then times ground queries against it. No frame is
// stepped inside the timed loop, so the field is set up once for the whole run. The loop is made
// current before any node is created, and is stepped once after the last component is added, ahead
// of the first query. The benchmark reaches the characters through raw component pointers that it
// does not own.
struct GroundField {
    GroundField() {
        loop.MakeCurrent();
        for (int i = 0; i < 20; ++i) {
            for (int j = 0; j < 20; ++j) {
                engine::Node* node = engine::Node::Create("block");
                // The remainder is 0 to 3, which puts flat tops at 0 to 0.3 for boxes 1 high. With
                // i = 1 and j = 0, 7 % 4 = 3 gives a centre at -0.2 and a top at 0.3.
                node->SetPosition({i * 2.0f, -0.5f + 0.1f * ((i * 7 + j * 3) % 4), j * 2.0f});
                if ((i + j) % 5 == 0) node->SetRotation(engine::Quat::AngleAxis(20.0f, {0, 0, 1}));
                // Boxes 1.8 wide spaced 2 apart leave gaps of 0.2 between flat neighbours.
                node->AddComponent<engine::BoxCollider>()->SetSize({1.8f, 1, 1.8f});
            }
        }
        for (int k = 0; k < 30; ++k) {
            engine::Node* node = engine::Node::Create("character");
            node->SetPosition({1.3f * k, 0.45f, 0.7f * k});
            auto* capsule = node->AddComponent<engine::CapsuleCollider>();
            capsule->SetCenter({0, 1, 0});
            node->AddComponent<engine::RigidBody>()->SetIsKinematic(true);
            detectors.push_back(node->AddComponent<engine::GroundDetection>());
        }
        loop.Step();
    }
    engine::FrameLoop loop;
    std::vector<engine::GroundDetection*> detectors;
};

void BM_GroundDetectAndFind30(benchmark::State& state) {
    GroundField field;
    int grounded = 0;
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) {
        for (engine::GroundDetection* detector : field.detectors) {
            grounded += detector->DetectGround() ? 1 : 0;
            engine::RaycastHit hit;
            grounded += detector->FindGround({0.3f, -1, 0.2f}, hit, 0.2f) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(grounded);
    // Each character can add 2 per iteration, so 30 characters give at most 60.
    state.counters["grounded"] = benchmark::Counter(grounded, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_GroundDetectAndFind30)->Unit(benchmark::kMicrosecond);
