// The render model fed numbers that are not finite, or finite ones that overflow: nothing is seen by a
// broken camera, nothing broken is seen, and no query answers NaN.
#include <functional>
#include <limits>

#include "RenderTestSupport.h"
#include "engine/core/Assert.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/render/GeometryUtility.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

using engine::Bounds;
using engine::Camera;
using engine::GeometryUtility;
using engine::MeshRenderer;
using engine::Node;
using engine::ParticleSystem;
using rendertest::ExpectNear;
using rendertest::RenderTest;

namespace {

// Ordered comparisons with NaN come out false, so a limit check of the form "reject if below" lets
// it through. The tests therefore feed NaN separately from infinity, which does compare and has to
// be caught in its own way.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class BadNumbersTest : public RenderTest {
protected:
    /// A unit box renderer at a position, below a parent when given.
    MeshRenderer* Box(glm::vec3 position, Node* parent = nullptr) {
        // The position is set as a local one, so a box under a parent from Overflowed() ends up at
        // infinity although its own numbers are finite. A null parent makes the node a root.
        Node* node = Node::Create("Box", parent);
        node->SetLocalPosition(position);
        auto* renderer = node->AddComponent<MeshRenderer>();
        renderer->SetLocalBounds({glm::vec3(0.0f), glm::vec3(0.5f)});
        return renderer;
    }
    /// A node whose world position overflows to +infinity on x (each local position is finite).
    static Node* Overflowed() {
        // 3e38 still fits in a float, whose largest value is about 3.4e38. The child adds another
        // 3e38 to its parent's, and the sum of 6e38 becomes +infinity. Neither setter is handed a
        // bad number, so a check on setter input alone cannot catch this case.
        Node* far = Node::Create("Far");
        far->SetPosition({3e38f, 0, 0});
        Node* beyond = Node::Create("Beyond", far);
        beyond->SetLocalPosition({3e38f, 0, 0});
        return beyond;
    }
};

// A plane counts as finite only if both its normal and its distance are; one bad plane fails the
// whole frustum.
bool Finite(const engine::FrustumPlanes& planes) {
    for (const engine::Plane& plane : planes) {
        if (!engine::IsFinite(plane.normal) || !engine::IsFinite(plane.distance)) return false;
    }
    return true;
}

}  // namespace

TEST_F(BadNumbersTest, BoxesAndPlanesThatAreNotFiniteAreNeverInside) {
    Camera* camera = MakeCamera();
    const engine::FrustumPlanes planes = GeometryUtility::CalculateFrustumPlanes(*camera);
    const Bounds ahead{{0, 0, 10}, {1, 1, 1}};
    // This is the control: the same planes accept a sound box, so the refusals below come from the
    // bad numbers and not from where the boxes lie. It is an ASSERT because those refusals would
    // prove nothing without it.
    ASSERT_TRUE(GeometryUtility::TestPlanesAABB(planes, ahead));
    // The boxes spoil the centre and the extents in turn, with NaN and with infinity. The one with
    // infinite extents is the trap: by plain arithmetic it surrounds the camera and would count as
    // seen.
    for (const Bounds& box : {Bounds{{kNaN, 0, 10}, {1, 1, 1}}, Bounds{{0, 0, 10}, {1, kNaN, 1}},
                              Bounds{{0, 0, 10}, {kInf, kInf, kInf}}, Bounds{{kInf, 0, 0}, {1, 1, 1}}}) {
        EXPECT_FALSE(GeometryUtility::TestPlanesAABB(planes, box));
    }
    engine::FrustumPlanes broken = planes;
    // A single NaN component in one plane must be enough to refuse a box that the other five
    // planes accept.
    broken[2].normal.y = kNaN;
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(broken, ahead));
}

TEST_F(BadNumbersTest, ACameraOrARendererAtInfinitySeesAndIsSeenByNothing) {
    Camera* camera = MakeCamera();
    MeshRenderer* ahead = Box({0, 0, 10});
    MeshRenderer* lost = Box({0, 0, 0}, Overflowed());
    // Visibility is read after a frame has run, so each change of the scene needs a step before
    // IsVisible() is asked.
    Steps(1);
    EXPECT_TRUE(ahead->IsVisible());
    EXPECT_FALSE(lost->IsVisible());

    // The camera moved to infinity: it sees nothing, and its rays go nowhere.
    camera->GetNode()->SetParent(Overflowed(), false);
    Steps(1);
    EXPECT_FALSE(ahead->IsVisible());
    // (540, 960) is the middle of the 1080 by 1920 screen, where a sound camera would look
    // straight ahead. Here the origin must still be finite and the direction exactly zero, so
    // callers can recognise a ray that leads nowhere.
    const engine::Ray ray = camera->ScreenPointToRay({540, 960});
    EXPECT_TRUE(engine::IsFinite(ray.origin));
    EXPECT_EQ(ray.direction, glm::vec3(0.0f));

    // A sound camera asked about a point that is not a point answers a ray of zero direction from itself.
    Camera* other = MakeCamera({1, 2, 3});
    // The first two points are not finite. The third is finite but so large that the conversion
    // may overflow on the way, so the loop asks only for a finite direction; the exact zero is
    // checked for NaN after it.
    for (glm::vec2 screen : {glm::vec2(kNaN, 960), glm::vec2(kInf, 0), glm::vec2(1e38f, -1e38f)}) {
        const engine::Ray r = other->ScreenPointToRay(screen);
        EXPECT_EQ(r.origin, glm::vec3(1, 2, 3));
        EXPECT_TRUE(engine::IsFinite(r.direction));
    }
    EXPECT_EQ(other->ScreenPointToRay({kNaN, 0}).direction, glm::vec3(0.0f));
}

TEST_F(BadNumbersTest, CameraFieldsAreHeldToTheirLimitsAndANonFiniteOneKeepsTheLastValue) {
    // The used projection lists field of view, near plane, far plane and orthographic size in that
    // order. It holds what the camera must work with, which differs from what the field was set
    // to.
    struct Case {
        const char* name;
        std::function<void(Camera&)> set;
        Camera::Projection used;
    };
    // Rows that leave a field alone expect 60, 0.3, 1000 and 5, the values of a new camera. A
    // finite value out of range moves to the nearest limit, while a non-finite one is dropped. Far
    // is limited relative to near: 0.3 on a near plane of 0.3 becomes 0.3 + MinClipRange, so the
    // depth range cannot shrink to zero.
    const Case cases[] = {
        {"NaN field of view", [](Camera& c) { c.fieldOfView = kNaN; }, {60, 0.3f, 1000, 5}},
        {"straight angle", [](Camera& c) { c.fieldOfView = 180; }, {Camera::MaxFieldOfView, 0.3f, 1000, 5}},
        {"no angle", [](Camera& c) { c.fieldOfView = 0; }, {Camera::MinFieldOfView, 0.3f, 1000, 5}},
        {"near at the eye", [](Camera& c) { c.nearClipPlane = 0; }, {60, Camera::MinNearClipPlane, 1000, 5}},
        {"far on near", [](Camera& c) { c.farClipPlane = 0.3f; }, {60, 0.3f, 0.3f + Camera::MinClipRange, 5}},
        {"infinite far", [](Camera& c) { c.farClipPlane = kInf; }, {60, 0.3f, 1000, 5}},
        {"flat orthographic",
         [](Camera& c) { c.orthographic = true, c.orthographicSize = 0; },
         {60, 0.3f, 1000, Camera::MinOrthographicSize}},
        {"NaN orthographic",
         [](Camera& c) { c.orthographic = true, c.orthographicSize = kNaN; },
         {60, 0.3f, 1000, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new camera, so a field spoiled by one row cannot reach the next.
        Camera* camera = MakeCamera();
        c.set(*camera);
        const Camera::Projection& used = camera->GetProjection();
        EXPECT_FLOAT_EQ(used.fieldOfView, c.used.fieldOfView);
        EXPECT_FLOAT_EQ(used.nearClipPlane, c.used.nearClipPlane);
        EXPECT_FLOAT_EQ(used.farClipPlane, c.used.farClipPlane);
        EXPECT_FLOAT_EQ(used.orthographicSize, c.used.orthographicSize);
        // Whatever the fields hold, the view volume is finite and the centre ray looks ahead.
        EXPECT_TRUE(Finite(GeometryUtility::CalculateFrustumPlanes(*camera)));
        ExpectNear(camera->ScreenPointToRay({540, 960}).direction, {0, 0, 1});
        EXPECT_TRUE(engine::IsFinite(camera->WorldToScreenPoint({1, 2, 10})));
    }
    // A refused field keeps the last value the camera worked with, not the default.
    Camera* camera = MakeCamera();
    camera->fieldOfView = 30;
    // The result is dropped on purpose: the query makes the camera take in 30 as its last good
    // value. Without it the NaN would overwrite the field before 30 had been used.
    camera->GetProjection();
    engine::LogCapture log;
    camera->fieldOfView = kNaN;
    EXPECT_FLOAT_EQ(camera->GetProjection().fieldOfView, 30.0f);
    // This second query meets the same NaN again, yet the count below stays at one warning: a
    // field that remains bad is not reported on each use.
    camera->WorldToScreenPoint({0, 0, 10});
#if ENGINE_ASSERTS_ENABLED
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("Camera.fieldOfView: refused a non-finite value (kept the previous one)"));
#endif
}

TEST_F(BadNumbersTest, MeshesRefuseNaNVerticesAndBoundFarOnesFinitely) {
    engine::Mesh mesh("Quad");
    ASSERT_TRUE(mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    const Bounds before = mesh.GetBounds();
    // The refused lists have four and two vertices while the mesh holds three, so a list taken
    // over even in part would show in the vertex count.
    EXPECT_FALSE(mesh.SetVertices({{0, 0, 0}, {kNaN, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_FALSE(mesh.SetVertices({{0, 0, 0}, {0, kInf, 0}}));
    EXPECT_EQ(mesh.VertexCount(), 3);
    EXPECT_EQ(mesh.GetBounds().center, before.center);
    // Three normals and three UVs match the three vertices, which leaves the bad component as the
    // only reason to refuse them.
    EXPECT_FALSE(mesh.SetNormals({{0, 0, 1}, {0, 0, kNaN}, {0, 0, 1}}));
    EXPECT_FALSE(mesh.SetUVs(0, {{0, 0}, {kInf, 0}, {1, 1}}));
    EXPECT_TRUE(mesh.Normals().empty());

    // Corners near the float's end: the box is still finite (and right).
    ASSERT_TRUE(mesh.SetVertices({{-3e38f, 0, 0}, {3e38f, 1, 0}}));
    // The width here is 6e38, which overflows a float, so computing max - min before halving would
    // give infinite extents. Halving first works: 1.5e38 + 1.5e38 = 3e38.
    EXPECT_TRUE(engine::IsFinite(mesh.GetBounds().center));
    EXPECT_TRUE(engine::IsFinite(mesh.GetBounds().extents));
    EXPECT_FLOAT_EQ(mesh.GetBounds().extents.x, 3e38f);
    EXPECT_FLOAT_EQ(mesh.GetBounds().center.y, 0.5f);
}

TEST_F(BadNumbersTest, ParticleSystemsWithNonFiniteSettingsOrTimesStayCounted) {
    struct Case {
        const char* name;
        std::function<void(ParticleSystem&)> spoil;
        bool loop;
        float time;  // Time() after 1.5 s of simulation (then the spoiling), and the count
        int count;
    };
    // The sound system: 60 a second, living 1 s, a 2 s cycle. After 1.5 s: 60 alive.
    const Case cases[] = {
        {"infinite simulation", [](ParticleSystem& p) { p.Simulate(kInf, true, false); }, true, 1.5f, 60},
        {"NaN simulation", [](ParticleSystem& p) { p.Simulate(kNaN); }, true, 1.5f, 60},
        {"NaN rate", [](ParticleSystem& p) { p.emission.rateOverTime = kNaN; }, true, 1.5f, 60},
        {"negative rate", [](ParticleSystem& p) { p.emission.rateOverTime = -60; }, true, 1.5f, 0},
        {"NaN duration", [](ParticleSystem& p) { p.duration = kNaN; }, true, 1.5f, 60},
        {"infinite duration, once", [](ParticleSystem& p) { p.duration = kInf; }, false, 1.5f, 60},
        {"infinite lifetime", [](ParticleSystem& p) { p.startLifetime = kInf; }, true, 1.5f, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* particles = Node::Create("Smoke")->AddComponent<ParticleSystem>();
        particles->duration = 2.0f;
        particles->startLifetime = 1.0f;
        particles->loop = c.loop;
        particles->emission.rateOverTime = 60.0f;
        // In 1.5 s the system emits 90 particles, and the first 30 have outlived their 1 s, which
        // leaves 60. The spoiling comes after this, so each row starts from the same sound state.
        particles->Simulate(1.5f);
        c.spoil(*particles);
        EXPECT_NEAR(particles->Time(), c.time, 1e-4f);
        // The negative rate gives 0 here with no step in between, so the count follows the
        // settings at the moment it is asked for. The non-finite settings leave it at 60.
        EXPECT_EQ(particles->ParticleCount(), c.count);
        Steps(3);  // paused: nothing moves, nothing breaks
        EXPECT_TRUE(std::isfinite(particles->Time()));
        EXPECT_GE(particles->ParticleCount(), 0);
    }
}

TEST_F(BadNumbersTest, RenderSettersKeepTheirValueForNaNAndInfinity) {
    engine::Material material("Mobile/Diffuse");
    material.SetFloat("_Alpha", 0.5f);
    material.SetFloat("_Alpha", kNaN);
    // _Color and _Center had no value before, so a refused set must not create the property
    // either; _Alpha above shows the other case, where an earlier value stays.
    material.SetColor("_Color", glm::vec4(kInf));
    material.SetVector("_Center", glm::vec4(0, kNaN, 0, 0));
    material.SetTextureScale("_MainTex", glm::vec2(kInf, 1));
    EXPECT_EQ(material.GetFloat("_Alpha"), 0.5f);
    EXPECT_FALSE(material.HasProperty("_Color"));
    EXPECT_FALSE(material.HasProperty("_Center"));
    EXPECT_EQ(material.GetTextureScale("_MainTex"), glm::vec2(1.0f));

    auto* line = Node::Create("Laser")->AddComponent<engine::LineRenderer>();
    line->SetPositions({{0, 0, 0}, {0, 0, 5}});
    line->SetPosition(1, {kNaN, 0, 0});
    // One infinite point refuses the whole list. The line keeps its two old points and does not
    // take the two good ones of the three.
    line->SetPositions({{0, 0, 0}, {kInf, 0, 0}, {1, 1, 1}});
    EXPECT_EQ(line->Positions(), (std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 5}}));

    MeshRenderer* box = Box({0, 0, 10});
    // Only the centre is bad. The extents of 1 are sound but must not be taken alone, so the old
    // 0.5 shows that the bounds are accepted or refused as a whole.
    box->SetLocalBounds({{0, kNaN, 0}, {1, 1, 1}});
    EXPECT_EQ(box->LocalBounds().extents, glm::vec3(0.5f));

    // The trail's own node is sound and only its world position is infinite, so no point may be
    // recorded in either frame.
    auto* trail = Node::Create("Tracer", Overflowed())->AddComponent<engine::TrailRenderer>();
    Steps(2);
    EXPECT_EQ(trail->PositionCount(), 0);
}
