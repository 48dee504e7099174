/*
 * Moves and turns a node by two independent means: Start hands the back-and-forth move to a tween
 * that then runs by itself, while Update applies the turn rate drawn in Start.
 */
#include "game/combat/MovementScript.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "engine/tween/Tween.h"

namespace game {

void MovementScript::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "rotateX", rotateX);
    FieldReader::Read(fields, "rotateY", rotateY);
    FieldReader::Read(fields, "rotateZ", rotateZ);
    FieldReader::Read(fields, "X", X);
    FieldReader::Read(fields, "Y", Y);
    FieldReader::Read(fields, "Z", Z);
    FieldReader::Read(fields, "rotVal", rotVal);
    FieldReader::Read(fields, "moveXVal", moveXVal);
    FieldReader::Read(fields, "moveYVal", moveYVal);
    FieldReader::Read(fields, "moveZVal", moveZVal);
    FieldReader::Read(fields, "moveTime", moveTime);
}

void MovementScript::Start() {
    // Sorting the two ends lets rotVal be given in either order: (30, -10) draws from -10 to 30.
    _turnRate = engine::Random::Range(std::min(rotVal.x, rotVal.y), std::max(rotVal.x, rotVal.y));
    engine::Node* node = GetNode();
    glm::vec3 by(0.0f);
    if (X)
        by.x = moveXVal;
    else if (Y)
        by.y = moveYVal;
    else if (Z)
        by.z = moveZVal;
    else
        return;
    // The offset is turned by the local rotation as it is now, so later turning in Update does not
    // bend the path.
    const glm::vec3 to = node->LocalPosition() + node->LocalRotation() * by;
    engine::Tween::LocalMove(node, to, moveTime)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetLink(node);
}

void MovementScript::Update() {
    // Scaled by frame time: a rate of 90 over 0.02 s turns 1.8 degrees.
    const float degrees = _turnRate * engine::Time::DeltaTime();
    if (rotateZ)
        GetNode()->Rotate(glm::vec3(0.0f, 0.0f, 1.0f), degrees);
    else if (rotateX)
        GetNode()->Rotate(glm::vec3(1.0f, 0.0f, 0.0f), degrees);
    else if (rotateY)
        GetNode()->Rotate(glm::vec3(0.0f, 1.0f, 0.0f), degrees);
}

}  // namespace game
