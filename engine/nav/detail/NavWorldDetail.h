#pragma once
// Private to the navigation world's own sources (detail/NavWorld*.cpp): the helpers they share and the
// world's Recast side (NavWorld::Detail), which NavWorld.h keeps from the components that include it.

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cstring>

#include "engine/nav/NavMesh.h"
#include "engine/nav/detail/NavWorld.h"

namespace engine {

// Recast keeps area 0 for "nothing"; our area a is stored as a + 1 and walked with flag 1 << a.
inline unsigned char ToRecastArea(int area) {
    return static_cast<unsigned char>(area + 1);
}
inline int FromRecastArea(unsigned char area) {
    return area == DT_TILECACHE_WALKABLE_AREA ? NavMesh::WalkableArea : area - 1;
}
inline unsigned short IncludeFlags(int areaMask) {
    return static_cast<unsigned short>(areaMask & 0xffff);
}

inline bool Failed(dtStatus status) {
    return dtStatusFailed(status);
}

// The cell sizes the settings are clamped to, and the cell counts Recast and the tile cache hold in a byte.
inline constexpr float kMinCell = 0.01f;
inline constexpr float kMaxCell = 100.0f;
inline constexpr float kMaxRadiusCells = 127.0f;
inline constexpr float kMaxHeightCells = 255.0f;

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

struct NavWorld::Detail {
    PlainCompressor compressor;
    dtTileCacheAlloc alloc;
    AreaFlags areaFlags;
    rcContext context{false};
};

}  // namespace engine
