/*
 * Holds geometry whose lists must agree with each other, and guards that agreement in the setters:
 * a list is checked in full first and only then replaces the old one, so a refusal changes
 * nothing. Vertices come first, since the other lists are measured against the current vertex
 * count; replacing them runs VerticesChanged, which drops lists that no longer fit and recomputes
 * the bounds. Set methods take over the vector they are given, Copy methods fill the existing
 * storage. A static library maps names to shared meshes.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <map>

#include "engine/core/Finite.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Built on first use, so registering a mesh does not depend on static initialisation order.
std::map<std::string, std::shared_ptr<Mesh>, std::less<>>& Library() {
    static std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes;
    return meshes;
}

// With 4 vertices the valid indices are 0 to 3, so 4 is refused. An empty list passes, which is
// how triangles can be cleared.
bool TrianglesFit(std::span<const int> triangles, int vertexCount, const std::string& mesh) {
    if (triangles.size() % 3 != 0) {
        Log::Error("Mesh '{}': {} triangle indices is not a multiple of 3", mesh, triangles.size());
        return false;
    }
    for (int index : triangles) {
        if (index < 0 || index >= vertexCount) {
            Log::Error("Mesh '{}': triangle index {} is outside its {} vertices", mesh, index, vertexCount);
            return false;
        }
    }
    return true;
}

}  // namespace

Mesh::Mesh(std::string name) : name_(std::move(name)) {}

// The warnings are recorded against this object's address, which a later mesh may reuse, so the
// record must go with the object.
Mesh::~Mesh() {
    ForgetNonFinite(this);
}

template <typename T>
bool Mesh::CheckFinite(std::span<const T> list, std::string_view field) const {
    if (std::all_of(list.begin(), list.end(), [](const T& value) { return IsFinite(value); })) return true;
    WarnNonFinite(this, "Mesh", field);
    return false;
}

template <typename T>
bool Mesh::CheckLength(std::span<const T> list, const char* what) const {
    if (list.empty() || list.size() == vertices_.size()) return true;
    Log::Error("Mesh '{}': {} {} for {} vertices", name_, list.size(), what, vertices_.size());
    return false;
}

bool Mesh::CheckChannel(int channel) const {
    if (channel >= 0 && channel < UvChannels) return true;
    Log::Error("Mesh '{}': texture coordinate channel {} is outside 0..{}", name_, channel, UvChannels - 1);
    return false;
}

// Must run after vertices_ holds the new list. Going from 4 vertices to 6 drops the 4-entry lists
// but keeps the triangles, whose indices still exist; going from 4 to 3 also drops the whole
// triangle list if one index is 3.
void Mesh::VerticesChanged() {
    auto drop = [this](auto& list, const char* what) {
        if (list.empty() || list.size() == vertices_.size()) return;
        Log::Warning("Mesh '{}': {} dropped, they no longer fit {} vertices", name_, what, vertices_.size());
        list.clear();
    };
    for (auto& uvs : uvs_) drop(uvs, "texture coordinates");
    drop(colors_, "colours");
    drop(normals_, "normals");
    int count = VertexCount();
    // Only the upper limit is tested, since TrianglesFit already kept negative indices out.
    if (std::any_of(triangles_.begin(), triangles_.end(), [count](int index) { return index >= count; })) {
        Log::Warning("Mesh '{}': triangles dropped, they no longer fit {} vertices", name_, count);
        triangles_.clear();
    }
    RecalculateBounds();
}

bool Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    // One NaN vertex would make the bounds NaN (seen by every camera or none), so the list is refused whole.
    if (!CheckFinite<glm::vec3>(vertices, "vertices")) return false;
    vertices_ = std::move(vertices);
    VerticesChanged();
    return true;
}

bool Mesh::CopyVertices(std::span<const glm::vec3> vertices) {
    if (!CheckFinite(vertices, "vertices")) return false;
    // assign must not read from the vector it fills, so the span may not view this mesh's own
    // vertices.
    vertices_.assign(vertices.begin(), vertices.end());
    VerticesChanged();
    return true;
}

const std::vector<glm::vec2>& Mesh::GetUVs(int channel) const {
    static const std::vector<glm::vec2> none;
    return channel >= 0 && channel < UvChannels ? uvs_[channel] : none;
}

bool Mesh::SetUVs(int channel, std::vector<glm::vec2> uvs) {
    if (!CheckChannel(channel)) return false;
    if (!CheckLength<glm::vec2>(uvs, "texture coordinates") || !CheckFinite<glm::vec2>(uvs, "uv"))
        return false;
    uvs_[channel] = std::move(uvs);
    return true;
}

bool Mesh::CopyUVs(int channel, std::span<const glm::vec2> uvs) {
    if (!CheckChannel(channel)) return false;
    if (!CheckLength(uvs, "texture coordinates") || !CheckFinite(uvs, "uv")) return false;
    uvs_[channel].assign(uvs.begin(), uvs.end());
    return true;
}

bool Mesh::SetColors(std::vector<glm::vec4> colors) {
    if (!CheckLength<glm::vec4>(colors, "colours") || !CheckFinite<glm::vec4>(colors, "colors")) return false;
    colors_ = std::move(colors);
    return true;
}

bool Mesh::CopyColors(std::span<const glm::vec4> colors) {
    if (!CheckLength(colors, "colours") || !CheckFinite(colors, "colors")) return false;
    colors_.assign(colors.begin(), colors.end());
    return true;
}

bool Mesh::SetNormals(std::vector<glm::vec3> normals) {
    if (!CheckLength<glm::vec3>(normals, "normals") || !CheckFinite<glm::vec3>(normals, "normals"))
        return false;
    normals_ = std::move(normals);
    return true;
}

bool Mesh::CopyNormals(std::span<const glm::vec3> normals) {
    if (!CheckLength(normals, "normals") || !CheckFinite(normals, "normals")) return false;
    normals_.assign(normals.begin(), normals.end());
    return true;
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
    if (!TrianglesFit(triangles, VertexCount(), name_)) return false;
    triangles_ = std::move(triangles);
    return true;
}

bool Mesh::CopyTriangles(std::span<const int> triangles) {
    if (!TrianglesFit(triangles, VertexCount(), name_)) return false;
    triangles_.assign(triangles.begin(), triangles.end());
    return true;
}

std::shared_ptr<Mesh> Mesh::CopyWithTriangles(std::vector<int> triangles) const {
    if (!TrianglesFit(triangles, VertexCount(), name_)) return nullptr;
    // The copy keeps the name too, so registering it would replace this mesh in the library.
    auto copy = std::make_shared<Mesh>(*this);
    copy->triangles_ = std::move(triangles);
    return copy;
}

void Mesh::Clear() {
    vertices_.clear();
    for (auto& uvs : uvs_) uvs.clear();
    colors_.clear();
    normals_.clear();
    triangles_.clear();
    bounds_ = {};
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    // Starts from a real vertex; starting from zero would stretch the box to the origin. Vertices
    // with x from 2 to 6 give centre 4 and half-size 2.
    glm::vec3 low = vertices_[0];
    glm::vec3 high = vertices_[0];
    for (const glm::vec3& v : vertices_) {
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    // Halved before they are added: (low + high) / 2 overflows for corners near the float's end.
    bounds_ = {low * 0.5f + high * 0.5f, high * 0.5f - low * 0.5f};
}

void Mesh::Register(std::shared_ptr<Mesh> mesh) {
    if (!mesh || mesh->Name().empty()) {
        Log::Error("Mesh::Register: a mesh needs a name to be found by");
        return;
    }
    // The key is a copy of the name at this moment: a later SetName leaves the mesh findable under
    // the old name.
    std::string name = mesh->Name();
    Library().insert_or_assign(std::move(name), std::move(mesh));
}

std::shared_ptr<Mesh> Mesh::Find(std::string_view name) {
    auto it = Library().find(name);
    return it == Library().end() ? nullptr : it->second;
}

// Meshes still held elsewhere live on; the library only gives up its own pointers.
void Mesh::ClearLibrary() {
    Library().clear();
}

}  // namespace engine
