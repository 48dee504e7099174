#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Bounds.h"

namespace engine {

/// Geometry built or changed at run time: vertices, up to four texture coordinate channels, colours,
/// normals and triangles (three vertex indices each). The per-vertex lists other than the vertices are
/// either empty or as long as the vertices. Renderers share a mesh by pointer; meshes are found by name in
/// a library that asset loading (or game code) fills. A list with a value that is not finite (NaN or
/// infinity) is refused: the mesh keeps its data and builds with checks warn once per mesh and list.
class Mesh {
public:
    /// Texture coordinate channels.
    static constexpr int UvChannels = 4;

    /// An empty mesh.
    explicit Mesh(std::string name = "");
    Mesh(const Mesh& other) = default;
    Mesh& operator=(const Mesh& other) = default;
    ~Mesh();

    /// Name (what renderers refer to it by).
    const std::string& Name() const { return name_; }
    /// Sets the name.
    void SetName(std::string name) { name_ = std::move(name); }

    /// Vertex positions in the mesh's space.
    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    /// Replaces the vertices and recomputes the bounds. Per-vertex lists and triangles that no longer fit
    /// the new count are dropped with a warning. False (nothing changed) for a vertex that is not finite.
    bool SetVertices(std::vector<glm::vec3> vertices);
    int VertexCount() const { return static_cast<int>(vertices_.size()); }
    /// Texture coordinates of a channel (0..3; empty for another).
    const std::vector<glm::vec2>& GetUVs(int channel) const;
    /// Sets a channel's coordinates: refused with an error line for a channel outside 0..3 or a list
    /// whose length is not the vertex count (an empty list clears the channel); refused too for a value
    /// that is not finite.
    bool SetUVs(int channel, std::vector<glm::vec2> uvs);
    /// Vertex colours (r, g, b, a).
    const std::vector<glm::vec4>& Colors() const { return colors_; }
    /// Sets the vertex colours (refused like SetUVs).
    bool SetColors(std::vector<glm::vec4> colors);
    /// Vertex normals.
    const std::vector<glm::vec3>& Normals() const { return normals_; }
    /// Sets the normals (refused like SetUVs).
    bool SetNormals(std::vector<glm::vec3> normals);
    /// Vertex indices, three per triangle.
    const std::vector<int>& Triangles() const { return triangles_; }
    /// Sets the triangles: refused with an error line when the count is not a multiple of three or an
    /// index is outside the vertices.
    bool SetTriangles(std::vector<int> triangles);
    /// A new mesh with this one's vertex data and other triangles (null, with the error line, when they do
    /// not fit); this mesh is unchanged.
    std::shared_ptr<Mesh> CopyWithTriangles(std::vector<int> triangles) const;
    /// Empties every list (the storage is kept for the next fill).
    void Clear();

    // The Copy setters take the same rules as the Set setters above, but copy from a span into the
    // mesh's own storage, so a mesh rebuilt at run time (a beam whose length changes) allocates nothing
    // while its lists do not grow.

    /// SetVertices from a span.
    bool CopyVertices(std::span<const glm::vec3> vertices);
    /// SetUVs from a span.
    bool CopyUVs(int channel, std::span<const glm::vec2> uvs);
    /// SetColors from a span.
    bool CopyColors(std::span<const glm::vec4> colors);
    /// SetNormals from a span.
    bool CopyNormals(std::span<const glm::vec3> normals);
    /// SetTriangles from a span.
    bool CopyTriangles(std::span<const int> triangles);

    /// The box around the vertices (kept up to date by SetVertices).
    const Bounds& GetBounds() const { return bounds_; }
    /// Recomputes the box from the vertices.
    void RecalculateBounds();

    /// Makes a mesh findable by its name (replacing one of the same name); a null or unnamed mesh is refused.
    static void Register(std::shared_ptr<Mesh> mesh);
    /// The mesh of a name (null when none has it).
    static std::shared_ptr<Mesh> Find(std::string_view name);
    /// Forgets every registered mesh.
    static void ClearLibrary();

private:
    template <typename T>
    bool CheckLength(std::span<const T> list, const char* what) const;
    template <typename T>
    bool CheckFinite(std::span<const T> list, std::string_view field) const;
    bool CheckChannel(int channel) const;
    /// What every vertex change does after the list was replaced: drops what no longer fits, new bounds.
    void VerticesChanged();

    std::string name_;
    std::vector<glm::vec3> vertices_;
    std::array<std::vector<glm::vec2>, UvChannels> uvs_;
    std::vector<glm::vec4> colors_;
    std::vector<glm::vec3> normals_;
    std::vector<int> triangles_;
    Bounds bounds_;
};

}  // namespace engine
