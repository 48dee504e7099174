/*
 * Fills a mesh through its Copy calls and checks that a refill within the room already held
 * allocates nothing, and that data which does not fit the mesh is refused. Strip builds matching
 * vertex, UV, colour and triangle lists and hands them over together. The allocation count is read
 * before and after a stretch of calls, so anything built between the two readings would be counted
 * too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "bench/support/AllocationCount.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

uint64_t Allocations() {
    return benchsupport::AllocationCount();
}

struct Strip {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<int> triangles;

    // A strip of n quads: 2 (n + 1) vertices.
    explicit Strip(int quads, float length) {
        for (int i = 0; i <= quads; ++i) {
            float x = static_cast<float>(i);
            vertices.push_back({x, 0.0f, 0.0f});
            vertices.push_back({x, 0.0f, length});
            uvs.push_back({x, 0.0f});
            uvs.push_back({x, 1.0f});
            colors.push_back(glm::vec4(0.0f));
            colors.push_back(glm::vec4(0.0f));
        }
        for (int i = 0; i < quads; ++i) {
            // Quad i uses the vertex pairs starting at 2i and 2i + 2. For i = 1, a is 2 and the
            // triangles are 2, 3, 4 and 3, 5, 4.
            int a = 2 * i;
            triangles.insert(triangles.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        }
    }

    // Vertices go first because the other lists are checked against the vertex count. The chain
    // stops at the first refusal, and empty normals count as accepted.
    bool CopyInto(Mesh& mesh) const {
        return mesh.CopyVertices(vertices) && mesh.CopyUVs(0, uvs) && mesh.CopyColors(colors) &&
               mesh.CopyNormals({}) && mesh.CopyTriangles(triangles);
    }
};

TEST(MeshCopyTest, RebuildingWithoutGrowingAllocatesNothingAndKeepsTheData) {
    Mesh mesh("Beam");
    Strip first(8, 4.0f);
    ASSERT_TRUE(first.CopyInto(mesh));

    Strip shorter(8, 2.0f);
    Strip fewer(5, 1.0f);
    // The strips are built before this reading, which keeps their own vectors out of the count.
    uint64_t before = Allocations();
    ASSERT_TRUE(shorter.CopyInto(mesh));
    EXPECT_EQ(mesh.Vertices(), shorter.vertices);
    EXPECT_EQ(mesh.GetBounds().Max().z, 2.0f);
    // Clear keeps the storage, so a smaller rebuild drops nothing and warns of nothing.
    mesh.Clear();
    ASSERT_TRUE(fewer.CopyInto(mesh));
    EXPECT_EQ(Allocations(), before);

    EXPECT_EQ(mesh.Vertices(), fewer.vertices);
    EXPECT_EQ(mesh.GetUVs(0), fewer.uvs);
    EXPECT_EQ(mesh.Colors(), fewer.colors);
    EXPECT_EQ(mesh.Triangles(), fewer.triangles);

    // Growing past what the mesh ever held needs room.
    Strip longer(12, 1.0f);
    before = Allocations();
    ASSERT_TRUE(longer.CopyInto(mesh));
    EXPECT_GT(Allocations(), before);
    EXPECT_EQ(mesh.VertexCount(), 26);
}

TEST(MeshCopyTest, CopiesAreRefusedByTheSetterRules) {
    Mesh mesh("Beam");
    Strip strip(2, 1.0f);
    ASSERT_TRUE(strip.CopyInto(mesh));
    std::vector<glm::vec2> shortUvs(2);
    // Two quads make 6 vertices, so 5 is the last valid index and 6 the first one outside.
    std::vector<int> outside{0, 1, 6};
    std::vector<glm::vec3> bad = strip.vertices;
    bad[1].x = std::numeric_limits<float>::quiet_NaN();
    LogCapture log;
    EXPECT_FALSE(mesh.CopyUVs(0, shortUvs));
    EXPECT_FALSE(mesh.CopyUVs(4, strip.uvs));
    EXPECT_FALSE(mesh.CopyTriangles(outside));
    EXPECT_FALSE(mesh.CopyVertices(bad));
    EXPECT_EQ(mesh.Vertices(), strip.vertices);
    EXPECT_EQ(mesh.GetUVs(0), strip.uvs);
    EXPECT_EQ(mesh.Triangles(), strip.triangles);
    EXPECT_GE(log.Count(LogLevel::Error), 3u);

    // Fewer vertices drop the lists that no longer fit, as SetVertices does.
    std::vector<glm::vec3> three(strip.vertices.begin(), strip.vertices.begin() + 3);
    // With 3 vertices left, the 6 UVs no longer match and the triangles still name indices up to
    // 5, so both lists are emptied.
    EXPECT_TRUE(mesh.CopyVertices(three));
    EXPECT_TRUE(mesh.GetUVs(0).empty());
    EXPECT_TRUE(mesh.Triangles().empty());
}

}  // namespace
}  // namespace engine
