// Cover seeking: the search two frames after an order, the rules a candidate must pass (free places,
// enemies, the pivot and its distance, paths), switching, a weapon that forbids covers, settling in the
// chosen cover, and the settings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/scene/Time.h"
#include "engine/template/FieldReader.h"
#include "game/ai/AIMovement.h"
#include "game/ai/CloseToCover.h"
#include "tests/game/actors/MotorCoverFixture.h"

namespace game::test {
namespace {

/// Writes down the reports and movement orders a seeker sends to its own object, with the frame.
class SeekerLog : public engine::ComponentOf<SeekerLog> {
public:
    // The position carries meaning for the two movement orders that have one; for the other
    // messages it is zero.
    struct Entry {
        std::string name;
        int64_t frame;
        glm::vec3 position;
    };
    // Kept in the order of arrival and not cleared by this class, so the counts cover the
    // component's whole life. A test that reuses a character has to compare with an earlier count.
    std::vector<Entry> entries;

    // Messages are matched by name, so these strings must equal the ones the seeker sends. A
    // misspelt one would leave its count at 0, which looks the same as a report that was not sent.
    SeekerLog() {
        RegisterMessage("OnCoverSearch", &SeekerLog::OnCoverSearch);
        RegisterMessage("OnFoundCover", &SeekerLog::OnFoundCover);
        RegisterMessage("OnNoCover", &SeekerLog::OnNoCover);
        RegisterMessage("OnInvalidCover", &SeekerLog::OnInvalidCover);
        RegisterMessage("OnFinishTakeCover", &SeekerLog::OnFinishTakeCover);
        RegisterMessage("ToStopMoving", &SeekerLog::ToStopMoving);
        RegisterMessage("ToRunTo", &SeekerLog::ToRunTo);
        RegisterMessage("ToWalkTo", &SeekerLog::ToWalkTo);
    }
    void OnCoverSearch() { add("OnCoverSearch"); }
    void OnFoundCover() { add("OnFoundCover"); }
    void OnNoCover() { add("OnNoCover"); }
    void OnInvalidCover() { add("OnInvalidCover"); }
    void OnFinishTakeCover() { add("OnFinishTakeCover"); }
    void ToStopMoving() { add("ToStopMoving"); }
    void ToRunTo(glm::vec3 p) { add("ToRunTo", p); }
    void ToWalkTo(glm::vec3 p) { add("ToWalkTo", p); }

    int Count(const std::string& name) const {
        int count = 0;
        for (const Entry& e : entries) count += e.name == name;
        return count;
    }
    // Searches from the newest entry back and gives null when there is none. The pointer leads
    // into the vector, so it must be used before another message is logged, as growing the vector
    // may move the entries.
    const Entry* Last(const std::string& name) const {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }

private:
    void add(const char* name, glm::vec3 p = glm::vec3(0.0f)) {
        entries.push_back({name, engine::Time::FrameCount(), p});
    }
};

class CloseToCoverTest : public MotorCoverFixture {
protected:
    void SetUp() override {
        MotorCoverFixture::SetUp();
        // Shared by both templates, so that the two kinds of seeker differ in nothing but the
        // weapon.
        auto seeker = [](engine::Node& root) {
            root.AddComponent<AIMovement>();
            root.AddComponent<CloseToCover>();
            root.AddComponent<SeekerLog>();
        };
        RegisterMover("Test/Seeker", coverController, seeker);
        // The component builder is captured by value because the template function can run after
        // SetUp has returned, when a reference to the local would dangle.
        RegisterMover("Test/ForbiddenSeeker", coverController, [seeker](engine::Node& root) {
            engine::Node* item = engine::Node::Create("Shield", &root);
            item->AddComponent<BaseGun>();
            // The motor is fetched here without a null check, so this function relies on running
            // after the motor has been added to the root.
            auto* motor = root.GetComponent<CharacterMotor>();
            motor->Weapon.RightItem = item;
            motor->Weapon.PreventCovers = true;
            seeker(root);
        });
    }

    /// A flat walkable navmesh 40 x 40 around the origin (the covers' walls are not part of it).
    static void Navmesh() {
        engine::Node* floor = engine::Node::Create("NavFloor");
        // The source is 1 high, so a centre at -0.5 puts its upper face at y = 0, where the
        // characters and covers stand.
        floor->SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        floor->AddComponent<engine::NavMeshSource>()->SetSize(glm::vec3(40.0f, 1.0f, 40.0f));
        engine::Node* node = engine::Node::Create("Navmesh");
        // The node is switched off while the surface is added and set up. Activating it afterwards
        // builds the mesh with the changed settings, which the last line checks.
        node->SetActive(false);
        auto* surface = node->AddComponent<engine::NavMeshSurface>();
        surface->Settings().useColliders = false;
        node->SetActive(true);
        // A failed ASSERT returns from this helper but not from the test that called it, so the
        // test would go on without a navmesh.
        ASSERT_TRUE(surface->IsBuilt());
    }

    // The default side of 3 is what the tests compare other characters with: the same number makes
    // a friend, a different one an enemy.
    CloseToCover* Seeker(glm::vec3 position, int side = 3, const std::string& path = "Test/Seeker") {
        CharacterMotor* motor = Spawn(position, path);
        motor->Actor()->Side = side;
        return motor->GetNode()->GetComponent<CloseToCover>();
    }
    static SeekerLog* Log(CloseToCover* seeker) { return seeker->GetNode()->GetComponent<SeekerLog>(); }
    // Orders travel as messages to the seeker's own object, so the log on that object hears them
    // too if it has registered the name.
    static void Order(CloseToCover* seeker, const char* order) { seeker->GetNode()->SendMessage(order); }
    template <typename A>
    static void Order(CloseToCover* seeker, const char* order, A argument) {
        seeker->GetNode()->SendMessage(order, argument);
    }
};

TEST_F(CloseToCoverTest, AnOrderIsAnsweredTwoFramesLaterWithTheNearestFreeCandidateEvenWithoutAPath) {
    // No navmesh: without a pivot no path is asked for. Rear points at (0, 0, 2.5) and (6.3, 0, 2.5).
    Cover* near = LowCover("Near", glm::vec3(0.0f, 0.0f, 3.0f));
    Cover* far = LowCover("Far", glm::vec3(8.0f, 0.0f, 3.0f));
    Step();
    CloseToCover* seeker = Seeker(glm::vec3(0.0f));
    SeekerLog* log = Log(seeker);
    Step();

    // The order is sent between two steps and so counts for the coming frame. If the counter reads
    // 100, the order belongs to 101 and the answer is due in 103, which is the third step from
    // here.
    const int64_t ordered = engine::Time::FrameCount() + 1;  // the frame the order belongs to
    Order(seeker, "ToTakeCover");
    EXPECT_EQ(log->Count("OnCoverSearch"), 1);
    // The list is filled at once when the order arrives, while the choice is made two frames
    // later.
    ASSERT_EQ(seeker->Candidates().Items.size(), 2u);
    // Meanwhile somebody else claims the nearest place.
    Actor* other = engine::Node::Create("Other")->AddComponent<Actor>();
    // This claim lies 0.5 from the nearest candidate and comes after the list was built. The
    // seeker can avoid that place only by checking for free places at the time of choosing.
    near->RegisterUser(other, glm::vec3(0.5f, 0.0f, 2.5f));
    Step(2);
    EXPECT_EQ(log->Count("OnFoundCover") + log->Count("OnNoCover"), 0);
    Step();
    ASSERT_EQ(log->Count("OnFoundCover"), 1);
    EXPECT_EQ(log->Last("OnFoundCover")->frame, ordered + 2);
    EXPECT_EQ(seeker->TargetCover(), far);
    ASSERT_NE(log->Last("ToRunTo"), nullptr);
    // Covers are 4 long, so this one runs from x = 6 to x = 10, and the chosen place keeps 0.3
    // from the end nearest the seeker.
    EXPECT_NEAR(log->Last("ToRunTo")->position.x, 6.3f, 1e-4f);
    EXPECT_EQ(seeker->RegisteredCover(), far);
    ASSERT_EQ(far->UserCount(), 1);
    EXPECT_EQ(far->Users()[0].Actor.Get(), seeker->GetNode()->GetComponent<Actor>());

    // Walking, "ToWalkTo" instead; the own entry hides the own place from the next list.
    Order(seeker, "ToWalkToCovers");
    // Frees the nearer place again, so that the second search has a candidate left once the
    // seeker's own place is hidden.
    near->UnregisterUser(other);
    const glm::vec3 taken = seeker->TargetPosition();
    Order(seeker, "ToTakeCover");
    for (const CoverItem& item : seeker->Candidates().Items)
        EXPECT_GT(glm::distance(item.Position, taken), 3.0f) << "listed at " << item.Position.x;
    Step(3);
    EXPECT_EQ(seeker->TargetCover(), near);
    EXPECT_EQ(log->Count("ToWalkTo"), 1);
    EXPECT_EQ(far->UserCount(), 0) << "the registration followed the target";
}

TEST_F(CloseToCoverTest, AnUnreachableTargetIsSkippedAndAPlaceToStayCloseToNarrowsTheSearch) {
    // Rear points at (0, 0, 2.5) and (6.3, 0, 2.5) for a seeker at the origin.
    Cover* near = LowCover("Near", glm::vec3(0.0f, 0.0f, 3.0f));
    Cover* far = LowCover("Far", glm::vec3(8.0f, 0.0f, 3.0f));
    Step();
    struct Case {
        const char* what;
        float reportedOff;  // how far from the target position the movement reports it unreachable
        Cover* expected;
    };
    // The two offsets lie on either side of the tolerance: a report 0.15 from the target counts as
    // the target itself, one 0.3 away does not and leaves the nearer cover available.
    const Case cases[] = {{"the target unreachable", 0.15f, far}, {"some other point", 0.3f, near}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseToCover* seeker = Seeker(glm::vec3(0.0f));
        Step();
        Order(seeker, "ToTakeCover");
        Step(3);
        ASSERT_EQ(seeker->TargetCover(), near);
        Order(seeker, "OnPositionUnreachable",
              seeker->TargetPosition() + glm::vec3(c.reportedOff, 0.0f, 0.0f));
        // Leaving gives up the target, but the memory of the unreachable place must outlast it, or
        // the first case would choose the nearer cover again.
        Order(seeker, "ToLeaveCover");
        // Back at the origin, the second search weighs the same distances as the first, so the
        // report is what makes the difference.
        seeker->GetNode()->SetPosition(glm::vec3(0.0f));
        Order(seeker, "ToTakeCover");
        Step(3);
        EXPECT_EQ(seeker->TargetCover(), c.expected);
        // A new seeker serves each case, so no remembered place carries over. The step after the
        // removal lets the old one's place become free.
        engine::Object::Destroy(seeker->GetNode());
        Step();
    }

    // Around a regrouping point within its radius, or around a place to keep close to.
    engine::Node* point = engine::Node::Create("Regroup");
    // From here the far cover's place is about 2.6 away, inside the radius of 3, and the near
    // one's about 7.4. The near cover would win without the restriction, as it is closer to the
    // seeker.
    point->SetPosition(glm::vec3(7.0f, 0.0f, 0.0f));
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keeping close" : "regrouping");
        CloseToCover* seeker = Seeker(glm::vec3(0.0f));
        Step();
        if (keep) {
            // Keeping close is a standing order that affects the search ordered after it, while
            // regrouping brings the point and its radius along with the search itself.
            Order(seeker, "ToKeepCloseTo", KeepCloseTo{glm::vec3(7.0f, 0.0f, 0.0f), 3.0f});
            Order(seeker, "ToTakeCover");
        } else {
            Order(seeker, "ToTakeCoverCloseTo", CloseToCover::RegroupPoint{point, 3.0f});
        }
        Step(3);
        EXPECT_EQ(seeker->TargetCover(), far);
        engine::Object::Destroy(seeker->GetNode());
        Step();
    }
}

TEST_F(CloseToCoverTest, AWeaponThatPreventsCoversAnswersEverySearchWithOnNoCover) {
    LowCover("Low", glm::vec3(0.0f, 0.0f, 3.0f));
    Step();
    CloseToCover* seeker = Seeker(glm::vec3(0.0f), 3, "Test/ForbiddenSeeker");
    Step(2);
    // The prevention must be in force on the equipped weapon before the first order, otherwise the
    // refusals below would prove nothing.
    ASSERT_TRUE(seeker->GetNode()->GetComponent<CharacterMotor>()->EquippedWeapon().PreventCovers);
    // Lifts the pivot distance limit. Until one is given or lifted, a search with a pivot finds
    // nothing, and the two such orders below would fail for that reason instead of because of the
    // weapon.
    Order(seeker, "OnNoMaxCoverPivotDistance");
    for (const char* order : {"ToTakeCover", "ToTakeCoverAgainst", "ToTakeDefenseCover"}) {
        SCOPED_TRACE(order);
        // The plain order takes no argument and the other two take a position, hence the two
        // overloads.
        if (std::string(order) == "ToTakeCover")
            Order(seeker, order);
        else
            Order(seeker, order, glm::vec3(0.0f, 0.0f, 20.0f));
        Step(3);
        EXPECT_EQ(Log(seeker)->Last("OnNoCover") != nullptr, true);
        EXPECT_EQ(seeker->TargetCover(), nullptr);
    }
    // The log spans the whole loop, so three reports for three orders mean one answer to each.
    EXPECT_EQ(Log(seeker)->Count("OnNoCover"), 3);
    EXPECT_EQ(Log(seeker)->Count("OnFoundCover"), 0);
}

// Each row changes one condition against the first, so the expected cover shows which rule
// rejected a candidate. Both covers stay for all the rows; the characters are replaced.
TEST_F(CloseToCoverTest, EnemiesNearACandidateOrOffItsFrontAndThePivotDistanceRejectIt) {
    // A search with a pivot asks for paths, so unlike in the tests above a navmesh is needed here.
    Navmesh();
    // Candidates (0, 0, -0.5) and (6.3, 0, -0.5) for a seeker at (0, 0, -3) defending (0, 0, -8).
    Cover* a = LowCover("A", glm::vec3(0.0f));
    Cover* b = LowCover("B", glm::vec3(8.0f, 0.0f, 0.0f));
    Step();
    struct Case {
        const char* what;
        glm::vec3 other;         // where another character stands
        int side;                // its side (the seeker's is 3)
        float maxPivotDistance;  // < 0: none applies
        Cover* expected;
    };
    // An enemy at z = 5 is 5.5 from A's place, inside the default avoid distance of 6, and about
    // 8.4 from B's. The one at (-9, 0, 4) is over 10 from both, so there the angle rejects them.
    // A's place is 7.5 from the pivot and B's about 9.8, which is why 7.6 admits A alone and 7.4
    // neither.
    const Case cases[] = {
        {"nobody", glm::vec3(0.0f, 0.0f, 30.0f), 1, -1.0f, a},
        {"an enemy 5.5 before A", glm::vec3(0.0f, 0.0f, 5.0f), 1, -1.0f, b},
        {"a friend there", glm::vec3(0.0f, 0.0f, 5.0f), 3, -1.0f, a},
        {"an enemy 63 degrees off A's facing, 74 off B's", glm::vec3(-9.0f, 0.0f, 4.0f), 1, -1.0f, nullptr},
        {"A within the pivot distance", glm::vec3(0.0f, 0.0f, 30.0f), 1, 7.6f, a},
        {"both beyond it", glm::vec3(0.0f, 0.0f, 30.0f), 1, 7.4f, nullptr},
        {"the distance before any is given", glm::vec3(0.0f, 0.0f, 30.0f), 1, 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseToCover* seeker = Seeker(glm::vec3(0.0f, 0.0f, -3.0f));
        CharacterMotor* other = Spawn(c.other);
        other->Actor()->Side = c.side;
        Step();
        // A negative value lifts the limit, a positive one sets it, and for 0 no message is sent,
        // which leaves the seeker in its initial state.
        if (c.maxPivotDistance < 0.0f)
            Order(seeker, "OnNoMaxCoverPivotDistance");
        else if (c.maxPivotDistance > 0.0f)
            Order(seeker, "OnMaxCoverPivotDistance", c.maxPivotDistance);
        Order(seeker, "ToTakeDefenseCover", glm::vec3(0.0f, 0.0f, -8.0f));
        Step(3);
        EXPECT_EQ(seeker->TargetCover(), c.expected);
        // Expecting exactly one report also rules out a search that is answered twice.
        EXPECT_EQ(Log(seeker)->Count(c.expected ? "OnFoundCover" : "OnNoCover"), 1);
        engine::Object::Destroy(seeker->GetNode());
        engine::Object::Destroy(other->GetNode());
        Step();
        EXPECT_EQ(a->UserCount() + b->UserCount(), 0) << "a character gone holds no place";
    }
}

// The seeker itself is 30 from the threat. Close would be nearer to it at 27.5 but fails the least
// switching distance; Behind is far enough off but lies further from the threat than the seeker;
// Ahead meets both conditions.
TEST_F(CloseToCoverTest, ASwitchTakesACoverAtLeastSixAwayAndCloserToThePivotOrNone) {
    Navmesh();
    // For a seeker at the origin and a threat 30 ahead: Close lies 2.5 away, Behind 8.1 away but 34 from
    // the threat, Ahead 8.4 away and 25 from it.
    LowCover("Close", glm::vec3(0.0f, 0.0f, 3.0f));
    LowCover("Behind", glm::vec3(9.0f, 0.0f, -3.0f));
    for (bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "with a cover ahead" : "without");
        Cover* forward = ahead ? LowCover("Ahead", glm::vec3(-8.0f, 0.0f, 6.0f)) : nullptr;
        Step();
        CloseToCover* seeker = Seeker(glm::vec3(0.0f));
        Step();
        Order(seeker, "OnNoMaxCoverPivotDistance");
        Order(seeker, "ToTakeCoverAgainst", glm::vec3(0.0f, 0.0f, 30.0f));
        // Sent before the preceding order has been answered. The two together produce a single
        // report, as the count below checks.
        Order(seeker, "ToSwitchCover");
        Step(3);
        EXPECT_EQ(seeker->TargetCover(), forward);
        EXPECT_EQ(Log(seeker)->Count(ahead ? "OnFoundCover" : "OnNoCover"), 1);
        engine::Object::Destroy(seeker->GetNode());
        // Removes the cover ahead, so that the second pass is left with the two that must be
        // refused.
        if (forward) engine::Object::Destroy(forward->GetNode());
        Step();
    }
}

TEST_F(CloseToCoverTest, ASeekerWalksIntoItsCoverAndReportsSettlingOnce) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    CloseToCover* seeker = Seeker(glm::vec3(0.0f, 0.0f, -3.0f));
    CharacterMotor* motor = seeker->GetNode()->GetComponent<CharacterMotor>();
    Step();
    Order(seeker, "ToTakeCover");
    // The walk takes an unknown number of frames, so the loop stops on arrival. The bound keeps a
    // seeker that does not arrive from hanging the test; the ASSERT then fails instead.
    for (int i = 0; i < 300 && !motor->IsInCover(); ++i) Step();
    ASSERT_EQ(motor->Cover(), cover);
    // Many frames pass in the cover so that a report repeated on every update would push the
    // counts above 1.
    Step(60);
    SeekerLog* log = Log(seeker);
    EXPECT_EQ(log->Count("OnFinishTakeCover"), 1);
    EXPECT_EQ(log->Count("ToStopMoving"), 1);
    EXPECT_EQ(seeker->TargetCover(), cover);
    ASSERT_EQ(cover->UserCount(), 1);
    EXPECT_NEAR(glm::distance(cover->Users()[0].Position, seeker->GetNode()->Position()), 0.0f, 1e-4f)
        << "in its cover a character is listed where it stands";

    // Told to leave, it leaves the cover and the cover forgets it.
    Order(seeker, "ToLeaveCover");
    Step(3);
    EXPECT_FALSE(motor->IsInCover());
    EXPECT_EQ(cover->UserCount(), 0);
}

TEST_F(CloseToCoverTest, SettlingInANeighbourOfTheTargetKeepsTheTarget) {
    // Two low covers joined end to end at x = 0; the target is the right one's place by the junction.
    Cover* left = LowCover("Left", glm::vec3(-2.0f, 0.0f, 0.0f));
    Cover* right = LowCover("Right", glm::vec3(2.0f, 0.0f, 0.0f));
    Step();
    ASSERT_EQ(right->LeftAdjacent, left);
    // The offset of 0.05 to the right of the junction makes the right cover the nearer of the two,
    // so the target is not left to a tie.
    CloseToCover* seeker = Seeker(glm::vec3(0.05f, 0.0f, -3.0f));
    CharacterMotor* motor = seeker->GetNode()->GetComponent<CharacterMotor>();
    Step();
    Order(seeker, "ToTakeCover");
    Step(3);
    ASSERT_EQ(seeker->TargetCover(), right);
    // It gets into the left cover just short of the junction instead.
    seeker->GetNode()->GetComponent<AIMovement>()->Stop();
    // Covers reach 2 to either side of their centre, so 1.85 lies 0.15 before the junction.
    motor->GetNode()->SetPosition(Behind(left, 1.85f));
    // The wish to take cover is given anew in each frame, together with a request to search at
    // once instead of waiting for the motor's next regular search.
    Frames(3, [&] {
        motor->InputTakeCover();
        motor->InputImmediateCoverSearch();
    });
    ASSERT_EQ(motor->Cover(), left);
    Step(10);
    EXPECT_EQ(Log(seeker)->Count("OnFinishTakeCover"), 1);
    EXPECT_EQ(Log(seeker)->Count("ToStopMoving"), 1);
    EXPECT_EQ(seeker->TargetCover(), right) << "its own stop order is no order to give the target up";

    // A stop ordered from outside while the character is not in the target gives it up.
    seeker->GetNode()->SendMessage("ToStopMoving");
    EXPECT_EQ(seeker->TargetCover(), nullptr);
}

TEST_F(CloseToCoverTest, HoldingPositionTakesTheCoverAtHandWhereTheCharacterStands) {
    Cover* cover = LowCover("Low", glm::vec3(0.0f));
    Step();
    // The character starts out already standing behind the cover, so it can be taken without any
    // movement order.
    CloseToCover* seeker = Seeker(Behind(cover, 1.0f));
    CharacterMotor* motor = seeker->GetNode()->GetComponent<CharacterMotor>();
    Step();
    Order(seeker, "OnHoldPosition", glm::vec3(0.0f));
    // An idle character looks for covers at hand every 10 s.
    for (int i = 0; i < 720 && !motor->IsInCover(); ++i) Step();
    Step();
    EXPECT_EQ(motor->Cover(), cover);
    EXPECT_EQ(seeker->TargetCover(), cover);
    ASSERT_EQ(cover->UserCount(), 1);
    EXPECT_LT(glm::distance(cover->Users()[0].Position, seeker->GetNode()->Position()), 0.05f)
        << "listed where it stands (as of its last update)";
    EXPECT_EQ(Log(seeker)->Count("OnFinishTakeCover"), 1);
    EXPECT_EQ(Log(seeker)->Count("ToRunTo"), 0) << "it stays where it is";
}

TEST_F(CloseToCoverTest, ASeekerPutBackInThePoolLeavesItsPlaceAndItsOrdersBehind) {
    Cover* near = LowCover("Near", glm::vec3(0.0f, 0.0f, 3.0f));
    LowCover("Far", glm::vec3(8.0f, 0.0f, 3.0f));
    Step();
    CloseToCover* seeker = Seeker(glm::vec3(0.0f));
    Step();
    // This point and radius exclude the near cover, so the first search ends at the far one. If
    // the order survived the pool, the second search would do the same.
    Order(seeker, "ToKeepCloseTo", KeepCloseTo{glm::vec3(7.0f, 0.0f, 0.0f), 3.0f});
    Order(seeker, "ToWalkToCovers");
    Order(seeker, "ToTakeCover");
    Step(3);
    ASSERT_NE(seeker->RegisteredCover(), nullptr);
    // Remembered before the despawn, because the seeker's own record of its place is not to be
    // relied on afterwards.
    Cover* held = seeker->RegisteredCover();
    GamePoolManager::Instance().Despawn(seeker->GetNode());
    Step();
    EXPECT_EQ(held->UserCount(), 0);

    CloseToCover* again = Seeker(glm::vec3(0.0f));
    ASSERT_EQ(again, seeker) << "the pool hands out the same character";
    // The log belongs to the reused character and still holds its earlier entries, so the test
    // looks for an increase by one. Had the walking order survived, "ToWalkTo" would be sent and
    // this count would not change.
    const int runs = Log(again)->Count("ToRunTo");
    Order(again, "ToTakeCover");
    Step(3);
    EXPECT_EQ(again->TargetCover(), near) << "no place to keep close to any more";
    EXPECT_EQ(Log(again)->Count("ToRunTo"), runs + 1) << "running again";
}

TEST_F(CloseToCoverTest, NegativeSettingsKeepTheirDefaultsWithAWarningNamingTemplateAndField) {
    CloseToCover* seeker = Seeker(glm::vec3(0.0f));
    // Capturing starts after the character has been spawned, so that the count of warnings at the
    // end covers the loading alone.
    engine::LogCapture capture;
    {
        // While the scope lives, warnings from reading fields name this template and component.
        // The inner braces end it right after the load.
        engine::FieldReader::Scope scope("Avatars/Enemy_Test", "CloseToCover");
        // One value is negative, one valid and one zero. Zero is accepted as it stands, so a
        // single warning is expected, and the bad field does not keep the others from being read.
        seeker->Load({{"AvoidDistance", -1.0}, {"MinSwitchDistance", 4.0}, {"MaxCoverDistance", 0.0}});
    }
    EXPECT_EQ(seeker->AvoidDistance, 6.0f);
    EXPECT_EQ(seeker->MinSwitchDistance, 4.0f);
    EXPECT_EQ(seeker->MaxCoverDistance, 0.0f);
    EXPECT_TRUE(capture.Contains("'AvoidDistance'", engine::LogLevel::Warning));
    EXPECT_TRUE(capture.Contains("Avatars/Enemy_Test", engine::LogLevel::Warning));
    EXPECT_EQ(capture.Count(engine::LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace game::test
