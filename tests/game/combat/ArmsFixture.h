#pragma once

#include <gtest/gtest.h>

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Component.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "game/combat/Hit.h"
#include "tests/game/actors/BattleFixture.h"

namespace game::test {

/// Writes down the hits and calls its node receives.
class HitRecorder : public engine::ComponentOf<HitRecorder> {
public:
    std::vector<Hit> hits;
    int calls = 0;
    HitRecorder() {
        RegisterMessage("OnHit", &HitRecorder::OnHit);
        RegisterMessage("OnCallMade", &HitRecorder::OnCallMade);
    }
    void OnHit(Hit hit) { hits.push_back(hit); }
    void OnCallMade() { ++calls; }
};

/// The battle fixture with the layers and small builders the weapon tests share.
class ArmsFixture : public BattleFixture {
protected:
    static int Layer(const char* name) { return engine::LayerMask::NameToLayer(name); }

    /// A static box of the given layer.
    static engine::Node* Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                             const char* layer = "Default") {
        engine::Node* node = engine::Node::Create(name);
        node->SetPosition(position);
        node->SetLayer(Layer(layer));
        node->AddComponent<engine::BoxCollider>()->SetSize(size);
        return node;
    }
};

}  // namespace game::test
