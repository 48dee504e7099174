// The navigation world's build: static geometry collected from a scene, rasterised tile by tile into the
// tile cache's layers, and the navmesh, query and crowd made over them.
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/detail/NavWorld.h"
#include "engine/nav/detail/NavWorldDetail.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// The other 10 bits are the salt that outdates references to a replaced tile. Detour refuses to
// set up a mesh with fewer than 10, so this value cannot grow.
constexpr int kPolyRefBits = 22;  // tile and polygon bits of a 32-bit polygon reference
constexpr int kMaxLayersPerTile = 32;

// The corners of a box, bit 0: +x, bit 1: +y, bit 2: +z; two triangles per face.
constexpr int kBoxTris[12 * 3] = {0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3, 0, 4, 5, 0, 5, 1,
                                  2, 3, 7, 2, 7, 6, 0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5};

// One deleter with an overload per Recast type, so each early return in BuildTileLayers releases
// whatever was allocated up to there.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// Flattens the vertices into x, y, z triples and takes their bounds, the first vertex seeding both
// ends. With no vertices the bounds stay as the caller left them, so callers must pass at least
// one for them to mean anything.
void Finish(NavWorld::SourceMesh& mesh, const std::vector<glm::vec3>& vertices) {
    for (size_t v = 0; v < vertices.size(); ++v) {
        for (int k = 0; k < 3; ++k) {
            mesh.verts.push_back(vertices[v][k]);
            mesh.bmin[k] = v == 0 ? vertices[v][k] : std::min(mesh.bmin[k], vertices[v][k]);
            mesh.bmax[k] = v == 0 ? vertices[v][k] : std::max(mesh.bmax[k], vertices[v][k]);
        }
    }
}

// Builds the box from its eight corners in world space, so a turned or sheared node gives a true
// hull and not an axis-aligned one. Corner 5 (binary 101), for instance, is (+0.5, -0.5, +0.5)
// before size, centre and node transform are applied.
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
    // The indices rely on the bit order of the corner loop above; changing one without the other
    // scrambles the faces.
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
        // A shape without triangles would keep its zeroed bounds and so stretch the navmesh bounds
        // to the world origin.
        if (vertices.empty()) continue;
        Finish(mesh, vertices);
        meshes.push_back(std::move(mesh));
    }
}

}  // namespace

// Walks the scene depth first with its own stack instead of recursion. The meshes point back to
// their nodes, so a node has to outlive the use of its mesh.
std::vector<NavWorld::SourceMesh> NavWorld::CollectSources(Scene& scene, bool useColliders) {
    std::vector<SourceMesh> meshes;
    std::vector<Node*> stack = scene.RootNodes();
    while (!stack.empty()) {
        Node* node = stack.back();
        stack.pop_back();
        // Children are pushed only after this test, so an inactive node takes its whole subtree
        // out of the build.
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
        // An enabled source decides for its node alone, and its area replaces the default. A
        // disabled source does not count as a mark, so such a node still falls back to its
        // colliders.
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
    // The moved-from layer must give up its pointer: when the vector of layers grows, the old
    // elements are destroyed, and each would free a buffer the new one still uses.
    Layer(Layer&& other) noexcept
        : data(std::exchange(other.data, nullptr)), size(other.size), tx(other.tx), ty(other.ty) {}
    Layer& operator=(Layer&&) = delete;
    ~Layer() { dtFree(data); }
};

// Fixes the bounds and the tile grid first, then rasterises each tile into layers, and only then
// sizes the cache and the mesh, because both need the final layer count. The query and the crowd
// come after the mesh they work on. A false return can leave members already set, from origin_ to
// the allocated Detour objects.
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
        // Unwalkable sources do not widen the grid, so a huge blocker costs no tiles. They stay in
        // the kept list and still block where they overlap a tile.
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
    // The padding carries over to origin_, the floor of each tile's heightfield, and to meshMin_
    // and meshMax_, against which FitCut trims obstacles.
    bmin[1] -= settings_.agentHeight;
    bmax[1] += settings_.agentHeight;
    // BuildTileLayers places its tiles from origin_, so this has to be set before the tile loop.
    dtVcopy(origin_, bmin);
    // With 48 cells of 0.25 a tile is 12 units wide, and a span of 30 gives ceil(2.5) = 3 tiles.
    // The minimum of 1 below keeps a tile for a source without width.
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
    // Converted only after the cap has been checked, so both counts fit an int.
    const int tw = static_cast<int>(tilesX);
    const int th = static_cast<int>(tilesZ);
    dtVcopy(meshMin_, bmin);
    dtVcopy(meshMax_, bmax);
    // The far edges move out to whole tiles: in the example of 3 tiles of 12 units, a span of 30
    // becomes 36.
    meshMax_[0] = bmin[0] + tw * tileWorld;
    meshMax_[2] = bmin[2] + th * tileWorld;

    std::vector<Layer> layers;
    for (int ty = 0; ty < th; ++ty) {
        for (int tx = 0; tx < tw; ++tx) {
            if (!BuildTileLayers(kept, tx, ty, layers)) return false;
            // Checked after each tile, not at the end, so the vector overshoots the cap by one
            // tile's layers at most.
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
    // The cache takes agent sizes in world units, unlike the rcConfig in BuildTileLayers, which
    // counts them in cells.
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
    // AreaFlags compares each tile with this limit while the mesh is built. Left at its default of
    // 0, it would refuse any tile that has polygons.
    detail_->areaFlags.maxPolys = meshParams.maxPolys;

    cache_ = dtAllocTileCache();
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    crowd_ = dtAllocCrowd();
    // The order matters: the null checks guard the calls after them, and the query is set up on a
    // mesh that has already been initialised.
    if (!cache_ || !mesh_ || !query_ || !crowd_ ||
        Failed(cache_->init(&cacheParams, &detail_->alloc, &detail_->compressor, &detail_->areaFlags)) ||
        Failed(mesh_->init(&meshParams)) || Failed(query_->init(mesh_, 2048))) {
        Log::Error("NavMesh build: could not set up the navmesh");
        return false;
    }
    for (Layer& layer : layers) {
        // On failure the cache has not taken the buffer, so the layer keeps its pointer and frees
        // it when the vector goes.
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
            // A refused tile has its polygon count set to 0, which makes Detour fail to create its
            // data. This field tells that case from other failures and supplies the numbers for
            // the message.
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
    // The count is moved out and reset, so that rebuilds after this one start from zero.
    tileCount_ = tilesRebuilt_;
    tilesRebuilt_ = 0;
    if (tileCount_ == 0) {
        Log::Error("NavMesh build: the sources leave no walkable surface");
        return false;
    }

    // crowdRadius_ is the largest agent radius the crowd is set up for; UpdateAvoidance clamps
    // obstacles to the same value.
    if (!crowd_->init(settings_.maxAgents, crowdRadius_, mesh_)) {
        Log::Error("NavMesh build: could not set up the crowd");
        return false;
    }
    crowdAgents_.assign(settings_.maxAgents, nullptr);
    // Half-sizes of the box searched for the nearest polygon: an agent radius of 0.5 looks 2 units
    // to each side, and one agent height up and down.
    extents_[0] = extents_[2] = settings_.agentRadius * 4.0f;
    extents_[1] = settings_.agentHeight;
    filterMasks_[0] = NavMesh::AllAreas;
    filterCount_ = 1;
    ApplyAreaCosts();
    return true;
}

// Rasterises the sources near one tile, filters out the spans an agent cannot stand on, erodes by
// the agent's radius and appends one compressed layer per floor to built. A tile that no source
// touches succeeds and adds nothing.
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
    // Rounding goes against the agent: height and radius round up, climb rounds down. With cells
    // 0.2 high, a height of 1.9 becomes 10 cells and a climb of 0.5 becomes 2.
    cfg.walkableHeight = cells(std::ceil(settings_.agentHeight / cfg.ch), kMaxHeightCells);
    cfg.walkableClimb = cells(std::floor(settings_.agentMaxClimb / cfg.ch), kMaxHeightCells);
    cfg.walkableRadius = cells(std::ceil(settings_.agentRadius / cfg.cs), kMaxRadiusCells);
    cfg.tileSize = settings_.tileSize;
    // The border lets the tile see its neighbours' geometry. Without it, erosion would treat each
    // tile edge as a wall and leave gaps between tiles. A radius of 2 cells gives a border of 5,
    // so a 48-cell tile is rasterised 58 cells wide.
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
    // Unwalkable sources had no part in the bounds Build made, so their tops are taken in here;
    // one hanging above a floor can still limit its headroom.
    for (const SourceMesh* box : sources) cfg.bmax[1] = std::max(cfg.bmax[1], box->bmax[1]);

    rcContext* ctx = &detail_->context;
    std::unique_ptr<rcHeightfield, RecastFree> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Log::Error("NavMesh build: out of memory for tile {0},{1}", tx, ty);
        return false;
    }
    // The least upward part of a unit normal that still counts as walkable: a slope limit of 45
    // degrees gives about 0.707.
    const float minUp = std::cos(settings_.agentMaxSlope * Mathf::Deg2Rad);
    bool touched = false;
    std::vector<unsigned char> areas;
    for (const SourceMesh* source : sources) {
        const SourceMesh& box = *source;
        // Compares x and z only, against bounds that include the border, so a source just outside
        // the tile still takes part in its erosion.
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
            // Makes the result independent of winding, which a mirrored scale reverses. For the
            // top of a unit box, a normal of (0, -1, 0) against an offset of +0.5 in y gives -0.5,
            // so it is turned to face up.
            if (glm::dot(normal, (a + b + c) / 3.0f - middle) < 0.0f) normal = -normal;
            // A triangle without area has no direction and is never walkable. Unwalkable triangles
            // are still rasterised below, as solid matter with no area.
            const bool walkable = length > 0.0f && normal.y >= minUp && box.area != NavMesh::NotWalkableArea;
            areas[t] = walkable ? ToRecastArea(box.area) : RC_NULL_AREA;
        }
        // The climb is also the merge threshold: where two overlapping spans have tops within that
        // many cells, the larger area number is kept.
        if (!rcRasterizeTriangles(ctx, box.verts.data(), static_cast<int>(box.verts.size() / 3),
                                  box.tris.data(), areas.data(), triangles, *solid, cfg.walkableClimb)) {
            Log::Error("NavMesh build: could not rasterise tile {0},{1}", tx, ty);
            return false;
        }
    }
    if (!touched) return true;
    // This filter comes first because it can make spans walkable, such as kerbs and steps, which
    // the next two must then still test for ledges and headroom.
    rcFilterLowHangingWalkableObstacles(ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, RecastFree> compact(rcAllocCompactHeightfield());
    std::unique_ptr<rcHeightfieldLayerSet, RecastFree> layers(rcAllocHeightfieldLayerSet());
    // Each step works on the result of the one before, and the chain stops at the first failure.
    // Erosion has to precede the layers, which copy the areas as they then are.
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
        // Floors that share a tile's x and y are told apart by this index alone.
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        // The layer comes without the border, so its width and height are the tile size in cells,
        // which must fit a byte.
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
        // The new Layer takes over the buffer and frees it if a later tile fails; otherwise Build
        // hands it to the cache.
        built.emplace_back(data, size, tx, ty);
    }
    return true;
}

}  // namespace engine
