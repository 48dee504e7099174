// Reading a node's world transform: a node whose chain did not move reads its cached world transform, at
// any depth; after the root moves, the first read recomputes the chain once.
#include <benchmark/benchmark.h>

#include <memory>

#include "AllocationCounter.h"
#include "engine/scene/Node.h"

namespace {

/// A chain of depth nodes under a detached root; returns the leaf.
engine::Node* Chain(engine::Node& root, int depth) {
    engine::Node* node = &root;
    for (int i = 1; i < depth; ++i) {
        node = node->AddChild(engine::Node::CreateDetached("link"));
        node->SetLocalPosition({0.0f, 0.0f, 1.0f});
        node->SetLocalRotation(glm::angleAxis(0.1f, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    return node;
}

void BM_LeafPosition(benchmark::State& state) {
    std::unique_ptr<engine::Node> root = engine::Node::CreateDetached("root");
    engine::Node* leaf = Chain(*root, static_cast<int>(state.range(0)));
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) benchmark::DoNotOptimize(leaf->Position());
}

void BM_LeafPositionAfterRootMoved(benchmark::State& state) {
    std::unique_ptr<engine::Node> root = engine::Node::CreateDetached("root");
    engine::Node* leaf = Chain(*root, static_cast<int>(state.range(0)));
    float x = 0.0f;
    benchsupport::CountAllocations allocs(state);
    for (auto _ : state) {
        root->SetLocalPosition({x += 1.0f, 0.0f, 0.0f});
        benchmark::DoNotOptimize(leaf->Position());
    }
}

}  // namespace

BENCHMARK(BM_LeafPosition)->Arg(1)->Arg(50);
BENCHMARK(BM_LeafPositionAfterRootMoved)->Arg(1)->Arg(50);
