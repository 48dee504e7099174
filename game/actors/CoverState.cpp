/*
 * Keeps track of the cover a character holds and answers questions about it, with fixed defaults
 * when there is none. Take starts a hold and Maintain renews it from the search's closest cover,
 * so the CoverSearch has to be updated before either.
 */
#include "game/actors/CoverState.h"

#include "game/actors/CoverSearch.h"
#include "game/ai/Cover.h"

namespace game {

bool CoverState::IsTall() const {
    const Cover* main = Main.Get();
    return main && main->IsTall();
}

float CoverState::ForwardAngle() const {
    const Cover* main = Main.Get();
    return main ? main->Angle() : 0.0f;
}

glm::vec3 CoverState::ForwardDirection() const {
    const Cover* main = Main.Get();
    return main ? main->Forward() : glm::vec3(0.0f, 0.0f, 1.0f);
}

float CoverState::FaceAngle(bool crouching) const {
    // With a forward angle of 30, standing at a tall cover gives 210; otherwise facing right gives
    // 120 and facing left -60, as nothing wraps the angle.
    if (IsTall() && !crouching) return ForwardAngle() + 180.0f;
    return ForwardAngle() + 90.0f * static_cast<float>(Direction);
}

bool CoverState::HasLeftCorner() const {
    const Cover* main = Main.Get();
    return main && main->OpenLeft;
}

bool CoverState::HasRightCorner() const {
    const Cover* main = Main.Get();
    return main && main->OpenRight;
}

bool CoverState::Take(glm::vec3 observer, CoverSearch& search, const Cover* last) {
    Observer = observer;
    if (!Main) {
        Cover* closest = search.FindClosest();
        if (closest && closest != last) {
            Main = closest;
            LeftAdjacent = closest->LeftAdjacent;
            RightAdjacent = closest->RightAdjacent;
            return true;
        }
    }
    // A cover already held ends up here too and is dropped, so keeping one is left to Maintain.
    Clear();
    return false;
}

void CoverState::Maintain(glm::vec3 observer, CoverSearch& search) {
    Observer = observer;
    Cover* closest = search.FindClosest();
    Cover* main = Main.Get();
    // When a neighbour is closest the held cover still stays Main; only the two move methods step
    // across.
    if (main && closest != main && !(closest && main->isAdjacent(closest))) main = nullptr;
    Main = main;
    LeftAdjacent = main ? main->LeftAdjacent : nullptr;
    RightAdjacent = main ? main->RightAdjacent : nullptr;
}

void CoverState::MoveToLeftAdjacent() {
    Cover* left = LeftAdjacent.Get();
    if (!left) return;
    RightAdjacent = Main;
    Main = left;
    // Stays empty until Maintain reads the new cover's own neighbours.
    LeftAdjacent.Reset();
}

void CoverState::MoveToRightAdjacent() {
    Cover* right = RightAdjacent.Get();
    if (!right) return;
    LeftAdjacent = Main;
    Main = right;
    RightAdjacent.Reset();
}

}  // namespace game
