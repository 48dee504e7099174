#include "engine/nav/detail/NavWorld.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// Recast keeps area 0 for "nothing"; our area a is stored as a + 1 and walked with flag 1 << a.
unsigned char ToRecastArea(int area) {
    return static_cast<unsigned char>(area + 1);
}
int FromRecastArea(unsigned char area) {
    return area == DT_TILECACHE_WALKABLE_AREA ? NavMesh::WalkableArea : area - 1;
}
unsigned short IncludeFlags(int areaMask) {
    return static_cast<unsigned short>(areaMask & 0xffff);
}

constexpr float kArriveTolerance = 0.01f;
constexpr int kMaxCacheUpdates = 1 << 16;
constexpr int kPolyRefBits = 22;  // tile and polygon bits of a 32-bit polygon reference
constexpr float kMinCell = 0.01f;
constexpr float kMaxCell = 100.0f;
constexpr float kMaxRadiusCells = 127.0f;
constexpr float kMaxHeightCells = 255.0f;
constexpr int kMaxAgents = 16383;
constexpr int kMaxObstacles = 65535;
constexpr int kMaxLayersPerTile = 32;

// The corners of a box, bit 0: +x, bit 1: +y, bit 2: +z; two triangles per face.
constexpr int kBoxTris[12 * 3] = {0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5};

NavWorld* gActive = nullptr;
int gNextWorldId = 1;

std::vector<NavMeshAgent*>& AllAgents() {
    static std::vector<NavMeshAgent*> agents;
    return agents;
}
std::vector<NavMeshObstacle*>& AllObstacles() {
    static std::vector<NavMeshObstacle*> obstacles;
    return obstacles;
}

template <typename T>
void EraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

// Tiles are kept uncompressed: the cache only needs them to rebuild a tile under new obstacles.
struct PlainCompressor : public dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, bufferSize);
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, compressedSize);
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

// Gives every polygon the walk flag of its area and counts the tiles built. A tile with more polygons
// than the mesh's references can number is refused: its references would run into the next tile's.
struct AreaFlags : public dtTileCacheMeshProcess {
    int* built = nullptr;
    int maxPolys = 0;
    int refusedPolys = 0;  // the last tile refused: its polygons and place
    int refusedX = 0;
    int refusedY = 0;
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override {
        if (params->polyCount > maxPolys) {
            refusedPolys = params->polyCount;
            refusedX = params->tileX;
            refusedY = params->tileY;
            params->polyCount = 0;  // the tile's data is not made
            return;
        }
        for (int i = 0; i < params->polyCount; ++i) {
            if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA)
                polyAreas[i] = ToRecastArea(NavMesh::WalkableArea);
            const int area = FromRecastArea(polyAreas[i]);
            polyFlags[i] =
                area >= 0 && area < NavMesh::AreaCount ? static_cast<unsigned short>(1u << area) : 0;
        }
        if (built) ++*built;
    }
};

struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

bool Failed(dtStatus status) {
    return dtStatusFailed(status);
}

float Yaw(const glm::quat& rotation) {
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    return std::atan2(forward.x, forward.z);
}

}  // namespace

struct NavWorld::Detail {
    PlainCompressor compressor;
    dtTileCacheAlloc alloc;
    AreaFlags areaFlags;
    rcContext context{false};
};

NavWorld::NavWorld(const NavMeshBuildSettings& settings)
    : settings_(settings), detail_(std::make_unique<Detail>()), id_(gNextWorldId++) {
    // A NaN or an infinity would reach Recast's cell counts (casts to int) and Detour's tile grid.
    const NavMeshBuildSettings defaults;
    const auto finite = [&](float& value, float fallback, std::string_view field) {
        if (IsFinite(value)) return;
        WarnNonFinite(&settings, "NavMeshSurface", field);
        value = fallback;
    };
    finite(settings_.agentRadius, defaults.agentRadius, "agentRadius");
    finite(settings_.agentHeight, defaults.agentHeight, "agentHeight");
    finite(settings_.agentMaxClimb, defaults.agentMaxClimb, "agentMaxClimb");
    finite(settings_.agentMaxSlope, defaults.agentMaxSlope, "agentMaxSlope");
    finite(settings_.cellSize, defaults.cellSize, "cellSize");
    finite(settings_.cellHeight, defaults.cellHeight, "cellHeight");
    settings_.cellSize = std::clamp(settings_.cellSize, kMinCell, kMaxCell);
    settings_.cellHeight = std::clamp(settings_.cellHeight, kMinCell, kMaxCell);
    // Recast erodes by the radius in a byte of two steps a cell, and keeps clearances and the tile cache
    // its heights in a byte of cells.
    settings_.agentRadius = std::clamp(settings_.agentRadius, 0.0f, kMaxRadiusCells * settings_.cellSize);
    settings_.agentHeight =
        std::clamp(settings_.agentHeight, settings_.cellHeight, kMaxHeightCells * settings_.cellHeight);
    settings_.agentMaxClimb =
        std::clamp(settings_.agentMaxClimb, 0.0f, kMaxHeightCells * settings_.cellHeight);
    settings_.agentMaxSlope = std::clamp(settings_.agentMaxSlope, 0.0f, 90.0f);
    // A tile layer stores its size in a byte.
    settings_.tileSize = std::clamp(settings_.tileSize, 8, 192);
    // The crowd's neighbour grid counts four entries an agent in 16 bits; obstacle references keep 16 bits
    // for the obstacle.
    settings_.maxAgents = std::clamp(settings_.maxAgents, 1, kMaxAgents);
    settings_.maxObstacles = std::clamp(settings_.maxObstacles, 1, kMaxObstacles);
    crowdRadius_ = std::max(settings_.agentRadius * 2.0f, 0.5f);
    detail_->areaFlags.built = &tilesRebuilt_;
}

NavWorld::~NavWorld() {
    Deactivate();
    dtFreeCrowd(crowd_);
    dtFreeTileCache(cache_);
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

NavWorld* NavWorld::Active() {
    return gActive;
}

void NavWorld::Activate() {
    if (gActive == this || !mesh_) return;
    if (gActive) gActive->Deactivate();
    gActive = this;
    for (NavMeshAgent* agent : AllAgents()) AddAgent(*agent);
    UpdateObstacles();
}

void NavWorld::Deactivate() {
    if (gActive != this) return;
    for (NavMeshAgent* agent : crowdAgents_) {
        if (agent) RemoveAgent(*agent);
    }
    for (NavMeshObstacle* obstacle : AllObstacles()) RemoveCarve(*obstacle);
    gActive = nullptr;
}

// ---- Building -------------------------------------------------------------------------------------

namespace {

void Finish(NavWorld::SourceMesh& mesh, const std::vector<glm::vec3>& vertices) {
    for (size_t v = 0; v < vertices.size(); ++v) {
        for (int k = 0; k < 3; ++k) {
            mesh.verts.push_back(vertices[v][k]);
            mesh.bmin[k] = v == 0 ? vertices[v][k] : std::min(mesh.bmin[k], vertices[v][k]);
            mesh.bmax[k] = v == 0 ? vertices[v][k] : std::max(mesh.bmax[k], vertices[v][k]);
        }
    }
}

void AddBox(std::vector<NavWorld::SourceMesh>& meshes, const Node& node, const NavMeshSource& source) {
    NavWorld::SourceMesh mesh{};
    mesh.area = source.Area();
    mesh.node = &node;
    const glm::mat4 toWorld = node.LocalToWorld();
    std::vector<glm::vec3> vertices;
    for (int c = 0; c < 8; ++c) {
        const glm::vec3 corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f);
        vertices.push_back(glm::vec3(toWorld * glm::vec4(source.Center() + corner * source.Size(), 1)));
    }
    mesh.tris.assign(std::begin(kBoxTris), std::end(kBoxTris));
    Finish(mesh, vertices);
    meshes.push_back(std::move(mesh));
}

// Solid colliders that no rigid body moves.
void AddColliders(std::vector<NavWorld::SourceMesh>& meshes, const Node& node, int area) {
    for (Collider* collider : node.GetComponents<Collider>()) {
        if (!collider->Enabled() || collider->IsTrigger() || collider->AttachedRigidbody()) continue;
        NavWorld::SourceMesh mesh{};
        mesh.area = area;
        mesh.node = &node;
        std::vector<glm::vec3> vertices;
        collider->WorldShape().AppendTriangles(vertices, mesh.tris);
        if (vertices.empty()) continue;
        Finish(mesh, vertices);
        meshes.push_back(std::move(mesh));
    }
}

}  // namespace

std::vector<NavWorld::SourceMesh> NavWorld::CollectSources(Scene& scene, bool useColliders) {
    std::vector<SourceMesh> meshes;
    std::vector<Node*> stack = scene.RootNodes();
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        if (!node->ActiveSelf()) continue;
        for (int i = 0; i < node->ChildCount(); ++i) stack.push_back(node->GetChild(i));
        bool marked = false;
        for (NavMeshSource* source : node->GetComponents<NavMeshSource>()) {
            if (!source->Enabled()) continue;
            marked = true;
            if (source->UseColliders()) {
                AddColliders(meshes, *node, source->Area());
            } else {
                AddBox(meshes, *node, *source);
            }
        }
        if (!marked && useColliders) AddColliders(meshes, *node, NavMesh::WalkableArea);
    }
    return meshes;
}

// One tile layer built, until the tile cache owns it.
struct NavWorld::Layer {
    unsigned char* data = nullptr;
    int size = 0;
    int tx = 0;
    int ty = 0;
    Layer() = default;
    Layer(unsigned char* d, int n, int x, int y) : data(d), size(n), tx(x), ty(y) {}
    Layer(Layer&& other) noexcept
        : data(std::exchange(other.data, nullptr)), size(other.size), tx(other.tx), ty(other.ty) {}
    Layer& operator=(Layer&&) = delete;
    ~Layer() { dtFree(data); }
};

bool NavWorld::Build(const std::vector<SourceMesh>& sources) {
    // A source with a NaN or an infinity would spoil the bounds of every other one.
    std::vector<const SourceMesh*> kept;
    kept.reserve(sources.size());
    for (const SourceMesh& box : sources) {
        const bool finite =
            std::all_of(box.verts.begin(), box.verts.end(), [](float v) { return IsFinite(v); });
        if (!finite) {
            Log::Warning("NavMesh build: the source of {0} has a non-finite corner; it is left out",
                         box.node ? box.node->Name() : std::string("an unnamed node"));
            continue;
        }
        kept.push_back(&box);
    }
    float bmin[3], bmax[3];
    bool any = false;
    for (const SourceMesh* box : kept) {
        if (box->area == NavMesh::NotWalkableArea) continue;
        if (!any) {
            dtVcopy(bmin, box->bmin);
            dtVcopy(bmax, box->bmax);
            any = true;
        }
        dtVmin(bmin, box->bmin);
        dtVmax(bmax, box->bmax);
    }
    if (!any) {
        Log::Error("NavMesh build: no walkable source");
        return false;
    }
    bmin[1] -= settings_.agentHeight;
    bmax[1] += settings_.agentHeight;
    dtVcopy(origin_, bmin);
    const float tileWorld = settings_.tileSize * settings_.cellSize;
    // Counted in double: the span of a huge source overflows an int long before it fails the cap.
    const double tilesX = std::max(1.0, std::ceil((double(bmax[0]) - bmin[0]) / tileWorld));
    const double tilesZ = std::max(1.0, std::ceil((double(bmax[2]) - bmin[2]) / tileWorld));
    if (tilesX * tilesZ > kMaxTileLayers) {
        Log::Error(
            "NavMesh build: the walkable sources span {0:.0f} x {1:.0f} = {2:.0f} tiles, more than the "
            "{3} a navmesh holds (raise cellSize or tileSize)",
            tilesX, tilesZ, tilesX * tilesZ, kMaxTileLayers);
        return false;
    }
    const int tw = static_cast<int>(tilesX);
    const int th = static_cast<int>(tilesZ);
    dtVcopy(meshMin_, bmin);
    dtVcopy(meshMax_, bmax);
    meshMax_[0] = bmin[0] + tw * tileWorld;
    meshMax_[2] = bmin[2] + th * tileWorld;

    std::vector<Layer> layers;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            if (!BuildTileLayers(kept, tx, ty, layers)) return false;
            if (static_cast<int>(layers.size()) > kMaxTileLayers) {
                Log::Error(
                    "NavMesh build: more than the {0} tile layers a navmesh holds (floors stacked over "
                    "{1} x {2} tiles; raise cellSize or tileSize)",
                    kMaxTileLayers, tw, th);
                return false;
            }
        }
    }
    if (layers.empty()) {
        Log::Error("NavMesh build: the sources leave no walkable surface");
        return false;
    }

    const int layerCount = static_cast<int>(layers.size());
    dtTileCacheParams cacheParams{};
    dtVcopy(cacheParams.orig, bmin);
    cacheParams.cs = settings_.cellSize;
    cacheParams.ch = settings_.cellHeight;
    cacheParams.width = settings_.tileSize;
    cacheParams.height = settings_.tileSize;
    cacheParams.walkableHeight = settings_.agentHeight;
    cacheParams.walkableRadius = settings_.agentRadius;
    cacheParams.walkableClimb = settings_.agentMaxClimb;
    cacheParams.maxSimplificationError = 1.3f;
    cacheParams.maxTiles = layerCount;
    cacheParams.maxObstacles = settings_.maxObstacles;

    // Every layer gets a mesh tile; the bits the tiles leave go to the polygons of each.
    const int tileBits = static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(layerCount))));
    dtNavMeshParams meshParams{};
    dtVcopy(meshParams.orig, bmin);
    meshParams.tileWidth = tileWorld;
    meshParams.tileHeight = tileWorld;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << (kPolyRefBits - tileBits);
    detail_->areaFlags.maxPolys = meshParams.maxPolys;

    cache_ = dtAllocTileCache();
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    crowd_ = dtAllocCrowd();
    if (!cache_ || !mesh_ || !query_ || !crowd_ ||
        Failed(cache_->init(&cacheParams, &detail_->alloc, &detail_->compressor, &detail_->areaFlags)) ||
        Failed(mesh_->init(&meshParams)) || Failed(query_->init(mesh_, 2048))) {
        Log::Error("NavMesh build: could not set up the navmesh");
        return false;
    }
    for (Layer& layer : layers) {
        if (Failed(cache_->addTile(layer.data, layer.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            Log::Error("NavMesh build: could not store a layer of tile {0},{1}", layer.tx, layer.ty);
            return false;
        }
        layer.data = nullptr;  // the cache owns it now
    }
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            if (!Failed(cache_->buildNavMeshTilesAt(tx, ty, mesh_))) continue;
            const AreaFlags& flags = detail_->areaFlags;
            if (flags.refusedPolys > 0) {
                Log::Error(
                    "NavMesh build: tile {0},{1} has {2} polygons, more than the {3} a tile of a mesh of "
                    "{4} layers holds (lower tileSize)",
                    flags.refusedX, flags.refusedY, flags.refusedPolys, meshParams.maxPolys, layerCount);
            } else {
                Log::Error("NavMesh build: could not build the mesh of tile {0},{1}", tx, ty);
            }
            return false;
        }
    }
    tileCount_ = tilesRebuilt_;
    tilesRebuilt_ = 0;
    if (tileCount_ == 0) {
        Log::Error("NavMesh build: the sources leave no walkable surface");
        return false;
    }

    if (!crowd_->init(settings_.maxAgents, crowdRadius_, mesh_)) {
        Log::Error("NavMesh build: could not set up the crowd");
        return false;
    }
    crowdAgents_.assign(settings_.maxAgents, nullptr);
    extents_[0] = extents_[2] = settings_.agentRadius * 4.0f;
    extents_[1] = settings_.agentHeight;
    filterMasks_[0] = NavMesh::AllAreas;
    filterCount_ = 1;
    ApplyAreaCosts();
    return true;
}

bool NavWorld::BuildTileLayers(const std::vector<const SourceMesh*>& sources, int tx, int ty,
                               std::vector<Layer>& built) {
    rcConfig cfg{};
    cfg.cs = settings_.cellSize;
    cfg.ch = settings_.cellHeight;
    cfg.walkableSlopeAngle = settings_.agentMaxSlope;
    // Clamped in cells too: a setting at its limit may round one cell past it.
    const auto cells = [](float cellCount, float limit) {
        return static_cast<int>(std::min(cellCount, limit));
    };
    cfg.walkableHeight = cells(std::ceil(settings_.agentHeight / cfg.ch), kMaxHeightCells);
    cfg.walkableClimb = cells(std::floor(settings_.agentMaxClimb / cfg.ch), kMaxHeightCells);
    cfg.walkableRadius = cells(std::ceil(settings_.agentRadius / cfg.cs), kMaxRadiusCells);
    cfg.tileSize = settings_.tileSize;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    const float tileWorld = cfg.tileSize * cfg.cs;
    cfg.bmin[0] = origin_[0] + tx * tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmin[1] = origin_[1];
    cfg.bmin[2] = origin_[2] + ty * tileWorld - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = origin_[0] + (tx + 1) * tileWorld + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = origin_[1] + 1e4f;
    cfg.bmax[2] = origin_[2] + (ty + 1) * tileWorld + cfg.borderSize * cfg.cs;
    for (const SourceMesh* box : sources) cfg.bmax[1] = std::max(cfg.bmax[1], box->bmax[1]);

    rcContext* ctx = &detail_->context;
    std::unique_ptr<rcHeightfield, RecastFree> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Log::Error("NavMesh build: out of memory for tile {0},{1}", tx, ty);
        return false;
    }
    const float minUp = std::cos(settings_.agentMaxSlope * Mathf::Deg2Rad);
    bool touched = false;
    std::vector<unsigned char> areas;
    for (const SourceMesh* source : sources) {
        const SourceMesh& box = *source;
        if (box.bmax[0] < cfg.bmin[0] || box.bmin[0] > cfg.bmax[0] || box.bmax[2] < cfg.bmin[2] ||
            box.bmin[2] > cfg.bmax[2])
            continue;
        touched = true;
        // Every source is convex, so a face points away from the middle of its bounds.
        const glm::vec3 middle = 0.5f * (FromDetour(box.bmin) + FromDetour(box.bmax));
        const int triangles = static_cast<int>(box.tris.size() / 3);
        areas.assign(triangles, RC_NULL_AREA);
        for (int t = 0; t < triangles; ++t) {
            const glm::vec3 a = FromDetour(&box.verts[box.tris[t * 3] * 3]);
            const glm::vec3 b = FromDetour(&box.verts[box.tris[t * 3 + 1] * 3]);
            const glm::vec3 c = FromDetour(&box.verts[box.tris[t * 3 + 2] * 3]);
            glm::vec3 normal = glm::cross(b - a, c - a);
            const float length = glm::length(normal);
            if (length > 0.0f) normal /= length;
            if (glm::dot(normal, (a + b + c) / 3.0f - middle) < 0.0f) normal = -normal;
            const bool walkable = length > 0.0f && normal.y >= minUp && box.area != NavMesh::NotWalkableArea;
            areas[t] = walkable ? ToRecastArea(box.area) : RC_NULL_AREA;
        }
        if (!rcRasterizeTriangles(ctx, box.verts.data(), static_cast<int>(box.verts.size() / 3),
                                  box.tris.data(), areas.data(), triangles, *solid, cfg.walkableClimb)) {
            Log::Error("NavMesh build: could not rasterise tile {0},{1}", tx, ty);
            return false;
        }
    }
    if (!touched) return true;
    rcFilterLowHangingWalkableObstacles(ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, RecastFree> compact(rcAllocCompactHeightfield());
    std::unique_ptr<rcHeightfieldLayerSet, RecastFree> layers(rcAllocHeightfieldLayerSet());
    if (!compact || !layers ||
        !rcBuildCompactHeightfield(ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact) ||
        !rcErodeWalkableArea(ctx, cfg.walkableRadius, *compact) ||
        !rcBuildHeightfieldLayers(ctx, *compact, cfg.borderSize, cfg.walkableHeight, *layers)) {
        Log::Error("NavMesh build: could not build the layers of tile {0},{1}", tx, ty);
        return false;
    }
    // The tile cache builds at most that many layers of one tile.
    if (layers->nlayers > kMaxLayersPerTile) {
        Log::Error(
            "NavMesh build: tile {0},{1} has {2} floors above one another, more than the {3} a tile holds",
            tx, ty, layers->nlayers, kMaxLayersPerTile);
        return false;
    }
    for (int i = 0; i < layers->nlayers; ++i) {
        const rcHeightfieldLayer& layer = layers->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int size = 0;
        if (Failed(dtBuildTileCacheLayer(&detail_->compressor, &header, layer.heights, layer.areas,
                                         layer.cons, &data, &size))) {
            Log::Error("NavMesh build: could not store tile {0},{1}", tx, ty);
            return false;
        }
        built.emplace_back(data, size, tx, ty);
    }
    return true;
}

// ---- Queries --------------------------------------------------------------------------------------

void NavWorld::FillFilter(dtQueryFilter& filter, int areaMask) const {
    filter.setIncludeFlags(IncludeFlags(areaMask));
    filter.setExcludeFlags(0);
    for (int area = 0; area < NavMesh::AreaCount; ++area)
        filter.setAreaCost(ToRecastArea(area), NavMesh::GetAreaCost(area));
}

void NavWorld::ApplyAreaCosts() {
    for (int i = 0; i < filterCount_; ++i) FillFilter(*crowd_->getEditableFilter(i), filterMasks_[i]);
}

int NavWorld::FilterFor(int areaMask) {
    for (int i = 0; i < filterCount_; ++i) {
        if (IncludeFlags(filterMasks_[i]) == IncludeFlags(areaMask)) return i;
    }
    if (filterCount_ == DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        Log::Warning("NavMesh: more than {0} different agent area masks; mask {1} walks every area",
                     DT_CROWD_MAX_QUERY_FILTER_TYPE, areaMask);
        return 0;
    }
    filterMasks_[filterCount_] = areaMask;
    FillFilter(*crowd_->getEditableFilter(filterCount_), areaMask);
    return filterCount_++;
}

namespace {

// The nearest polygon to a point, measured as Detour's own nearest-polygon search does: a point right
// above a polygon and within climbing height of it counts as on it.
class NearestPolyQuery : public dtPolyQuery {
public:
    NearestPolyQuery(const dtNavMeshQuery& query, const float* point) : query_(query), point_(point) {}

    void process(const dtMeshTile* tile, dtPoly** /*polys*/, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            bool over = false;
            query_.closestPointOnPoly(refs[i], point_, closest, &over);
            float diff[3];
            dtVsub(diff, point_, closest);
            float d = dtVlenSqr(diff);
            if (over) {
                const float above = std::abs(diff[1]) - tile->header->walkableClimb;
                d = above > 0.0f ? above * above : 0.0f;
            }
            if (!ref || d < best) {
                ref = refs[i];
                best = d;
                dtVcopy(nearest, closest);
            }
        }
    }

    dtPolyRef ref = 0;
    float best = 0.0f;
    float nearest[3] = {0, 0, 0};

private:
    const dtNavMeshQuery& query_;
    const float* point_;
};

}  // namespace

bool NavWorld::NearestPoly(const glm::vec3& position, const float* halfExtents, const dtQueryFilter* filter,
                           dtPolyRef& ref, float* nearest) const {
    ref = 0;
    if (!IsFinite(position)) return false;
    // Detour walks every tile under the box; the part of it past the mesh holds nothing.
    float centre[3], half[3];
    for (int k = 0; k < 3; ++k) {
        const float low = std::max(position[k] - halfExtents[k], meshMin_[k]);
        const float high = std::min(position[k] + halfExtents[k], meshMax_[k]);
        if (!(low <= high)) return false;
        centre[k] = 0.5f * (low + high);
        half[k] = 0.5f * (high - low);
    }
    NearestPolyQuery found(*query_, ToDetour(position));
    if (Failed(query_->queryPolygons(centre, half, filter, &found)) || !found.ref) return false;
    ref = found.ref;
    dtVcopy(nearest, found.nearest);
    return true;
}

bool NavWorld::SamplePosition(glm::vec3 position, NavMeshHit& hit, float maxDistance, int areaMask) const {
    hit = NavMeshHit{};
    if (!(maxDistance >= 0.0f)) return false;
    dtQueryFilter filter;
    FillFilter(filter, areaMask);
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (!NearestPoly(position, extents, &filter, ref, nearest)) return false;
    const float distance = glm::distance(position, FromDetour(nearest));
    if (distance > maxDistance) return false;
    unsigned char area = 0;
    mesh_->getPolyArea(ref, &area);
    hit.position = FromDetour(nearest);
    hit.distance = distance;
    hit.mask = 1 << FromRecastArea(area);
    hit.hit = true;
    return true;
}

bool NavWorld::CalculatePath(glm::vec3 source, glm::vec3 target, int areaMask, NavMeshPath& path) const {
    path.ClearCorners();
    dtQueryFilter filter;
    FillFilter(filter, areaMask);
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (!NearestPoly(source, extents_, &filter, startRef, start)) return false;
    if (!NearestPoly(target, extents_, &filter, endRef, end)) return false;
    int count = 0;
    if (Failed(query_->findPath(startRef, endRef, start, end, &filter, polys_, &count, kMaxPathPolys)) ||
        count == 0)
        return false;
    const bool partial = polys_[count - 1] != endRef;
    if (partial) query_->closestPointOnPoly(polys_[count - 1], end, end, nullptr);
    int corners = 0;
    query_->findStraightPath(start, end, polys_, count, straight_, straightFlags_, nullptr, &corners,
                             kMaxPathPolys);
    for (int i = 0; i < corners; ++i) path.corners_.push_back(FromDetour(&straight_[i * 3]));
    path.status_ = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

bool NavWorld::Raycast(glm::vec3 source, glm::vec3 target, NavMeshHit& hit, int areaMask) const {
    hit = NavMeshHit{};
    dtQueryFilter filter;
    FillFilter(filter, areaMask);
    dtPolyRef startRef = 0;
    float start[3];
    // A point that is not a number is off the mesh: blocked at the start.
    if (!IsFinite(target) || !NearestPoly(source, extents_, &filter, startRef, start)) {
        hit.position = IsFinite(source) ? source : glm::vec3(0.0f);
        hit.hit = true;
        return true;
    }
    float t = 0.0f, normal[3] = {0, 0, 0};
    int count = 0;
    if (Failed(query_->raycast(startRef, start, ToDetour(target), &filter, &t, normal, polys_, &count,
                               kMaxPathPolys)))
        return false;
    const glm::vec3 from = FromDetour(start);
    const bool blocked = t <= 1.0f;
    glm::vec3 stop = blocked ? from + (target - from) * t : target;
    if (count > 0) {
        float height = stop.y;
        if (dtStatusSucceed(query_->getPolyHeight(polys_[count - 1], ToDetour(stop), &height)))
            stop.y = height;
        unsigned char area = 0;
        mesh_->getPolyArea(polys_[count - 1], &area);
        hit.mask = 1 << FromRecastArea(area);
    }
    hit.position = stop;
    hit.normal = FromDetour(normal);
    hit.distance = glm::distance(from, stop);
    hit.hit = blocked;
    return blocked;
}

// ---- Agents ---------------------------------------------------------------------------------------

void NavWorld::Register(NavMeshAgent& agent) {
    if (std::find(AllAgents().begin(), AllAgents().end(), &agent) != AllAgents().end()) return;
    AllAgents().push_back(&agent);
    if (gActive) gActive->AddAgent(agent);
}

void NavWorld::Unregister(NavMeshAgent& agent) {
    if (gActive) gActive->RemoveAgent(agent);
    EraseOne(AllAgents(), &agent);
}

void NavWorld::FillParams(const NavMeshAgent& agent, dtCrowdAgentParams& params) {
    params = dtCrowdAgentParams{};
    // The crowd's neighbour grid is made for members up to its radius: a larger one would fill the grid
    // and look for neighbours over ever more cells.
    const float radius = std::min(agent.radius_, crowdRadius_);
    params.radius = radius;
    params.height = agent.height_;
    params.maxAcceleration = agent.acceleration_;
    params.maxSpeed = agent.speed_;
    params.collisionQueryRange = radius * 12.0f;
    params.pathOptimizationRange = radius * 30.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                         DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    params.separationWeight = 2.0f;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = static_cast<unsigned char>(FilterFor(agent.areaMask_));
}

void NavWorld::AddAgent(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0) return;
    dtCrowdAgentParams params;
    FillParams(agent, params);
    const glm::vec3 position = agent.GetNode()->Position();
    const glm::vec3 placed = CrowdPlacement(position);
    const int index = crowd_->addAgent(ToDetour(placed), &params);
    if (index < 0) {
        Log::Warning("NavMesh: no room for the agent of {0} (at most {1} agents)", agent.Name(),
                     settings_.maxAgents);
        return;
    }
    crowdAgents_[index] = &agent;
    agent.crowdIndex_ = index;
    agent.paramsDirty_ = false;
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    agent.onNavMesh_ = ag->state == DT_CROWDAGENT_STATE_WALKING;
    agent.nextPosition_ = agent.onNavMesh_ ? FromDetour(ag->npos) : position;
    agent.lastWritten_ = position;
    if (agent.hasPath_ && !agent.arrived_) AgentSetDestination(agent, agent.destination_);
}

glm::vec3 NavWorld::CrowdPlacement(const glm::vec3& position) const {
    // Detour turns positions into tile numbers with a cast to int; a point farther than the placement
    // search from the mesh is placed nowhere whether it is 10 m or 1e30 m away.
    const float* reach = crowd_->getQueryHalfExtents();
    glm::vec3 placed;
    for (int k = 0; k < 3; ++k) {
        const float low = meshMin_[k] - reach[k] - 1.0f;
        const float high = meshMax_[k] + reach[k] + 1.0f;
        placed[k] = IsFinite(position[k]) ? std::clamp(position[k], low, high) : low;
    }
    return placed;
}

void NavWorld::RemoveAgent(NavMeshAgent& agent) {
    if (agent.crowdIndex_ < 0) return;
    crowd_->removeAgent(agent.crowdIndex_);
    crowdAgents_[agent.crowdIndex_] = nullptr;
    agent.crowdIndex_ = -1;
    agent.onNavMesh_ = false;
    agent.pathPending_ = false;
    agent.velocity_ = agent.desiredVelocity_ = glm::vec3(0.0f);
}

bool NavWorld::AgentSetDestination(NavMeshAgent& agent, glm::vec3 target) {
    if (agent.crowdIndex_ < 0) return false;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
    if (agent.paramsDirty_) {
        dtCrowdAgentParams params;
        FillParams(agent, params);
        crowd_->updateAgentParameters(agent.crowdIndex_, &params);
        agent.paramsDirty_ = false;
    }
    dtPolyRef ref = 0;
    float nearest[3];
    const dtQueryFilter* filter = crowd_->getFilter(ag->params.queryFilterType);
    if (!NearestPoly(target, extents_, filter, ref, nearest)) {
        Log::Warning("NavMeshAgent of {0}: SetDestination target ({1}, {2}, {3}) is not near the navmesh",
                     agent.Name(), target.x, target.y, target.z);
        return false;
    }
    if (!crowd_->requestMoveTarget(agent.crowdIndex_, ref, nearest)) return false;
    ag->params.maxSpeed = agent.speed_;
    agent.destination_ = FromDetour(nearest);
    agent.hasPath_ = true;
    agent.pathPending_ = true;
    agent.arrived_ = false;
    return true;
}

void NavWorld::AgentResetPath(NavMeshAgent& agent) {
    if (agent.crowdIndex_ >= 0) crowd_->resetMoveTarget(agent.crowdIndex_);
}

bool NavWorld::AgentWarp(NavMeshAgent& agent, glm::vec3 position) {
    if (agent.crowdIndex_ < 0) return false;
    dtPolyRef ref = 0;
    float nearest[3];
    const dtQueryFilter* filter =
        crowd_->getFilter(crowd_->getAgent(agent.crowdIndex_)->params.queryFilterType);
    if (!NearestPoly(position, crowd_->getQueryHalfExtents(), filter, ref, nearest)) return false;
    RemoveAgent(agent);
    Node* node = agent.GetNode();
    const glm::vec3 keep = node->Position();
    node->SetPosition(FromDetour(nearest));
    AddAgent(agent);
    if (!agent.updatePosition_) node->SetPosition(keep);
    agent.lastWritten_ = node->Position();
    return agent.crowdIndex_ >= 0;
}

void NavWorld::AgentSetNextPosition(NavMeshAgent& agent, glm::vec3 position) {
    if (agent.crowdIndex_ < 0 || !IsFinite(position)) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    ag->corridor.movePosition(ToDetour(position), query_, crowd_->getFilter(ag->params.queryFilterType));
    dtVcopy(ag->npos, ag->corridor.getPos());
    agent.nextPosition_ = FromDetour(ag->npos);
}

void NavWorld::AgentSetVelocity(NavMeshAgent& agent, glm::vec3 velocity) {
    if (agent.crowdIndex_ < 0 || !IsFinite(velocity)) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
    dtVcopy(ag->vel, ToDetour(velocity));
}

void NavWorld::AgentPath(const NavMeshAgent& agent, NavMeshPath& path) const {
    path.ClearCorners();
    if (agent.crowdIndex_ < 0 || !agent.hasPath_) return;
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID && !agent.arrived_) return;
    int corners = 0;
    query_->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                             ag->corridor.getPathCount(), straight_, straightFlags_, nullptr, &corners,
                             kMaxPathPolys);
    for (int i = 0; i < corners; ++i) path.corners_.push_back(FromDetour(&straight_[i * 3]));
    path.status_ = agent.pathStatus_;
}

float NavWorld::StraightDistance(const dtCrowdAgent& ag) const {
    if (ag.ncorners == 0) return dtVdist(ag.npos, ag.corridor.getTarget());
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1.0f;
    float distance = dtVdist(ag.npos, &ag.cornerVerts[0]);
    for (int i = 1; i < ag.ncorners; ++i)
        distance += dtVdist(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
    return distance;
}

void NavWorld::Update(float dt) {
    UpdateObstacles();
    if (!(dt > 0.0f) || !IsFinite(dt)) return;
    // As physics cuts a frame into fixed steps: a single long step carries an agent past the corner it
    // should turn at and leaves it pressed against the wall.
    const int steps = std::clamp(static_cast<int>(std::ceil(dt / kMaxCrowdStep - 1e-3f)), 1, kMaxCrowdSteps);
    const float step = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) StepCrowd(step);
}

void NavWorld::StepCrowd(float dt) {
    for (NavMeshAgent* agent : crowdAgents_) {
        if (!agent) continue;
        if (agent->paramsDirty_) {
            dtCrowdAgentParams params;
            FillParams(*agent, params);
            crowd_->updateAgentParameters(agent->crowdIndex_, &params);
            agent->paramsDirty_ = false;
        }
        dtCrowdAgent* ag = crowd_->getEditableAgent(agent->crowdIndex_);
        if (agent->updatePosition_) {
            const glm::vec3 now = agent->GetNode()->Position();
            if (!(glm::distance(now, agent->lastWritten_) <= 1e-4f)) AgentSetNextPosition(*agent, now);
        }
        ag->params.maxSpeed = agent->speed_;
        if (!agent->hasPath_ || agent->arrived_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        const float remaining = StraightDistance(*ag);
        if (remaining < 0.0f) continue;
        if (remaining <= agent->stoppingDistance_ + kArriveTolerance) {
            agent->arrived_ = true;
            const float zero[3] = {0, 0, 0};
            crowd_->requestMoveVelocity(agent->crowdIndex_, zero);
        } else if (agent->autoBraking_) {
            const float room = remaining - agent->stoppingDistance_;
            const float braking = std::sqrt(2.0f * agent->acceleration_ * room);
            ag->params.maxSpeed = std::clamp(braking, std::min(agent->speed_, 0.25f), agent->speed_);
        }
    }
    crowd_->update(dt, nullptr);
    for (NavMeshAgent* agent : crowdAgents_) {
        if (agent) ReadBack(*agent, dt);
    }
}

void NavWorld::ReadBack(NavMeshAgent& agent, float dt) {
    const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
    agent.onNavMesh_ = ag->state == DT_CROWDAGENT_STATE_WALKING;
    // An agent off the mesh does not move; one on it is written back only with finite numbers.
    const bool moved = agent.onNavMesh_ && AssignFinite(agent.nextPosition_, FromDetour(ag->npos), &agent,
                                                        "NavMeshAgent", "nextPosition");
    AssignFinite(agent.velocity_, FromDetour(ag->vel), &agent, "NavMeshAgent", "velocity");
    AssignFinite(agent.desiredVelocity_, FromDetour(ag->dvel), &agent, "NavMeshAgent", "desiredVelocity");
    if (agent.hasPath_) {
        switch (ag->targetState) {
            case DT_CROWDAGENT_TARGET_VALID:
                agent.pathPending_ = false;
                agent.pathStatus_ =
                    ag->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
                agent.remaining_ = StraightDistance(*ag);
                agent.remainingKnown_ = agent.remaining_ >= 0.0f;
                break;
            case DT_CROWDAGENT_TARGET_FAILED:
                agent.pathPending_ = false;
                agent.hasPath_ = false;
                agent.pathStatus_ = NavMeshPathStatus::PathInvalid;
                agent.remaining_ = 0.0f;
                agent.remainingKnown_ = true;
                break;
            case DT_CROWDAGENT_TARGET_VELOCITY:  // arrived: the agent brakes on the spot
                agent.pathPending_ = false;
                agent.remaining_ = glm::distance(agent.nextPosition_, agent.destination_);
                agent.remainingKnown_ = true;
                break;
            default:
                agent.pathPending_ = true;
                break;
        }
    }
    Node* node = agent.GetNode();
    if (agent.updatePosition_ && moved) {
        node->SetPosition(agent.nextPosition_);
        agent.lastWritten_ = agent.nextPosition_;
    }
    const glm::vec3 flat(agent.velocity_.x, 0.0f, agent.velocity_.z);
    if (agent.updateRotation_ && glm::dot(flat, flat) > 1e-6f) {
        node->SetRotation(
            Quat::RotateTowards(node->Rotation(), Quat::LookRotation(flat), agent.angularSpeed_ * dt));
    }
}

// ---- Obstacles ------------------------------------------------------------------------------------

void NavWorld::Register(NavMeshObstacle& obstacle) {
    if (std::find(AllObstacles().begin(), AllObstacles().end(), &obstacle) == AllObstacles().end())
        AllObstacles().push_back(&obstacle);
}

void NavWorld::Unregister(NavMeshObstacle& obstacle) {
    if (gActive) gActive->RemoveCarve(obstacle);
    EraseOne(AllObstacles(), &obstacle);
}

void NavWorld::RemoveCarve(NavMeshObstacle& obstacle) {
    RemoveAvoidance(obstacle);
    if (obstacle.carvedRef_ && obstacle.carvedWorld_ == id_) {
        cache_->removeObstacle(obstacle.carvedRef_);
        FlushCache();
    }
    obstacle.carvedRef_ = 0;
}

void NavWorld::UpdateAvoidance(NavMeshObstacle& obstacle) {
    if (obstacle.avoidIndex_ >= 0 && obstacle.carvedWorld_ != id_) obstacle.avoidIndex_ = -1;
    const bool want = !obstacle.carving_ && obstacle.IsActiveAndEnabled();
    if (!want) {
        RemoveAvoidance(obstacle);
        return;
    }
    // A still crowd member that the agents steer around; held in place every frame.
    Node* node = obstacle.GetNode();
    const glm::vec3 scale = glm::abs(node->LossyScale());
    const glm::vec3 position = node->TransformPoint(obstacle.center_);
    const bool box = obstacle.shape_ == NavMeshObstacle::Shape::Box;
    const float radius =
        box ? 0.5f * std::max(std::abs(obstacle.size_.x) * scale.x, std::abs(obstacle.size_.z) * scale.z)
            : std::abs(obstacle.radius_) * std::max(scale.x, scale.z);
    const float height = (box ? std::abs(obstacle.size_.y) : std::abs(obstacle.height_)) * scale.y;
    if (!IsFinite(position) || !IsFinite(radius) || !IsFinite(height)) {
        WarnNonFinite(&obstacle, "NavMeshObstacle", "worldShape");  // it stays where it stood
        return;
    }
    // As wide as the crowd's largest agent at most, like the agents themselves.
    const float width = std::clamp(radius, 1e-3f, crowdRadius_);
    if (obstacle.avoidIndex_ < 0) {
        dtCrowdAgentParams params{};
        params.radius = width;
        params.height = std::max(height, 1e-3f);
        params.collisionQueryRange = params.radius * 12.0f;
        params.pathOptimizationRange = params.radius * 30.0f;
        obstacle.avoidIndex_ = crowd_->addAgent(ToDetour(CrowdPlacement(position)), &params);
        obstacle.carvedWorld_ = id_;
        if (obstacle.avoidIndex_ < 0) return;
    }
    dtCrowdAgent* ag = crowd_->getEditableAgent(obstacle.avoidIndex_);
    ag->params.radius = width;
    float nearest[3];
    dtPolyRef ref = 0;
    const bool found = NearestPoly(position, extents_, crowd_->getFilter(0), ref, nearest);
    dtVcopy(ag->npos, found ? nearest : ToDetour(CrowdPlacement(position)));
    dtVset(ag->vel, 0, 0, 0);
}

void NavWorld::RemoveAvoidance(NavMeshObstacle& obstacle) {
    if (obstacle.avoidIndex_ >= 0 && obstacle.carvedWorld_ == id_) crowd_->removeAgent(obstacle.avoidIndex_);
    obstacle.avoidIndex_ = -1;
}

void NavWorld::UpdateObstacle(NavMeshObstacle& obstacle, bool& changed) {
    UpdateAvoidance(obstacle);
    if (obstacle.carvedRef_ && obstacle.carvedWorld_ != id_) obstacle.carvedRef_ = 0;
    const bool want = obstacle.carving_ && obstacle.IsActiveAndEnabled();
    if (!want) {
        if (obstacle.carvedRef_) {
            cache_->removeObstacle(obstacle.carvedRef_);
            obstacle.carvedRef_ = 0;
            changed = true;
        }
        return;
    }
    Node* node = obstacle.GetNode();
    const glm::vec3 scale = glm::abs(node->LossyScale());
    const float grow = settings_.agentRadius;
    glm::vec3 position = node->TransformPoint(obstacle.center_);
    glm::vec3 extent;
    float yaw = 0.0f;
    if (obstacle.shape_ == NavMeshObstacle::Shape::Box) {
        extent = 0.5f * glm::abs(obstacle.size_) * scale + glm::vec3(grow, 0.0f, grow);
        yaw = Yaw(node->Rotation());
    } else {
        const float radius = std::abs(obstacle.radius_) * std::max(scale.x, scale.z) + grow;
        const float height = std::abs(obstacle.height_) * scale.y;
        extent = glm::vec3(radius, height, radius);
        position.y -= 0.5f * height;
    }
    if (!IsFinite(position) || !IsFinite(extent) || !IsFinite(yaw)) {
        WarnNonFinite(&obstacle, "NavMeshObstacle", "worldShape");  // the cut stays as it was
        return;
    }
    if (obstacle.carvedRef_) {
        const bool moved =
            glm::distance(position, obstacle.carvedPosition_) > obstacle.moveThreshold_ ||
            glm::distance(extent, obstacle.carvedExtent_) > 1e-3f ||
            std::abs(Mathf::DeltaAngle(yaw * Mathf::Rad2Deg, obstacle.carvedYaw_ * Mathf::Rad2Deg)) *
                    Mathf::Deg2Rad >
                obstacle.moveThreshold_;
        if (!moved) return;
        cache_->removeObstacle(obstacle.carvedRef_);
        obstacle.carvedRef_ = 0;
        changed = true;
    }
    glm::vec3 cutPosition = position;
    glm::vec3 cutExtent = extent;
    if (!FitCut(obstacle, cutPosition, cutExtent)) return;  // nothing of the mesh under it
    dtObstacleRef ref = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const dtStatus status =
            obstacle.shape_ == NavMeshObstacle::Shape::Box
                ? cache_->addBoxObstacle(ToDetour(cutPosition), ToDetour(cutExtent), yaw, &ref)
                : cache_->addObstacle(ToDetour(cutPosition), cutExtent.x, cutExtent.y, &ref);
        if (dtStatusSucceed(status)) break;
        ref = 0;
        if (!dtStatusDetail(status, DT_BUFFER_TOO_SMALL) || attempt == 1) {
            Log::Warning("NavMesh: no room to carve the obstacle of {0} (at most {1} obstacles)",
                         obstacle.Name(), settings_.maxObstacles);
            break;
        }
        FlushCache();  // the request queue is full: let it drain first
    }
    changed = true;
    obstacle.carvedRef_ = ref;
    obstacle.carvedWorld_ = id_;
    obstacle.carvedPosition_ = position;
    obstacle.carvedExtent_ = extent;
    obstacle.carvedYaw_ = yaw;
}

bool NavWorld::FitCut(NavMeshObstacle& obstacle, glm::vec3& position, glm::vec3& extent) const {
    // The tile cache walks every tile under the cut's bounds and turns its cells into int: a shape larger
    // than the mesh is cut down to what it covers of the mesh. Every mesh point lies within reach of the
    // centre, so a half-width beyond reach cuts the same cells as one of reach.
    float reach = 0.0f;
    for (const float x : {meshMin_[0], meshMax_[0]}) {
        for (const float z : {meshMin_[2], meshMax_[2]})
            reach = std::max(reach, glm::length(glm::vec2(x - position.x, z - position.z)));
    }
    reach += settings_.cellSize;
    extent.x = std::min(extent.x, reach);
    extent.z = std::min(extent.z, reach);
    const bool box = obstacle.shape_ == NavMeshObstacle::Shape::Box;
    const float bottom =
        std::max(box ? position.y - extent.y : position.y, meshMin_[1] - settings_.cellHeight);
    const float top = std::min(position.y + extent.y, meshMax_[1] + settings_.cellHeight);
    if (!(bottom <= top)) return false;
    position.y = box ? 0.5f * (bottom + top) : bottom;
    extent.y = box ? 0.5f * (top - bottom) : top - bottom;
    // The bounds the tile cache gives the shape: a turned box's reach 1.41 times its larger half-width.
    const float half = box ? 1.41f * std::max(extent.x, extent.z) : extent.x;
    const float wide = std::max(meshMax_[0] - meshMin_[0], meshMax_[2] - meshMin_[2]);
    for (const int k : {0, 2}) {
        if (position[k] + half < meshMin_[k] || position[k] - half > meshMax_[k]) return false;
        if (position[k] < meshMin_[k] - wide || position[k] > meshMax_[k] + wide) {
            // Bounds about a centre that far out would walk many more tiles than the mesh has.
            if (!(obstacle.warned_ & NavMeshObstacle::kWarnedFar)) {
                Log::Warning("NavMesh: the obstacle of {0} stands too far off the navmesh to carve it",
                             obstacle.Name());
                obstacle.warned_ |= NavMeshObstacle::kWarnedFar;
            }
            return false;
        }
    }
    // Detour cuts at most DT_MAX_TOUCHED_TILES tile layers of one obstacle.
    const float low[3] = {position.x - half, box ? position.y - extent.y : position.y, position.z - half};
    const float high[3] = {position.x + half, position.y + extent.y, position.z + half};
    dtCompressedTileRef touched[DT_MAX_TOUCHED_TILES + 1];
    int count = 0;
    cache_->queryTiles(low, high, touched, &count, DT_MAX_TOUCHED_TILES + 1);
    if (count > DT_MAX_TOUCHED_TILES && !(obstacle.warned_ & NavMeshObstacle::kWarnedWide)) {
        Log::Warning("NavMesh: the obstacle of {0} spans more than {1} tile layers; only {1} of them are cut",
                     obstacle.Name(), DT_MAX_TOUCHED_TILES);
        obstacle.warned_ |= NavMeshObstacle::kWarnedWide;
    }
    return true;
}

void NavWorld::UpdateObstacles() {
    bool changed = false;
    for (NavMeshObstacle* obstacle : AllObstacles()) UpdateObstacle(*obstacle, changed);
    if (changed) FlushCache();
}

void NavWorld::FlushCache() {
    bool upToDate = false;
    for (int i = 0; i < kMaxCacheUpdates && !upToDate; ++i) cache_->update(0.0f, mesh_, &upToDate);
    AreaFlags& flags = detail_->areaFlags;
    if (flags.refusedPolys > 0) {
        Log::Warning(
            "NavMesh: carving gives tile {0},{1} {2} polygons, more than the {3} a tile of this mesh "
            "holds; the tile keeps its shape from before",
            flags.refusedX, flags.refusedY, flags.refusedPolys, flags.maxPolys);
        flags.refusedPolys = 0;
    }
}

}  // namespace engine
