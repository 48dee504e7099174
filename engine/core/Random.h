#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <random>

namespace engine {

/// The engine's one random generator (a 32-bit Mersenne twister), shared by all code so a run is
/// repeatable from its seed. The distributions are our own arithmetic, so a seed gives the same
/// numbers on every platform and library. Main thread only.
class Random {
public:
    /// Restarts the sequence from the seed.
    static void Seed(uint32_t seed);
    /// Uniform integer in [min, maxExclusive); min when maxExclusive <= min.
    static int Range(int min, int maxExclusive);
    /// Uniform float in [min, maxInclusive]; the bounds may come in either order.
    static float Range(float min, float maxInclusive);
    /// Uniform float in [0, 1], both ends included.
    static float Value();
    /// Uniform point inside (or on) the unit sphere.
    static glm::vec3 InsideUnitSphere();
    /// Uniform direction (a point on the unit sphere).
    static glm::vec3 OnUnitSphere();
    /// Uniformly distributed rotation.
    static glm::quat Rotation();
    /// The next raw 32-bit output of the generator.
    static uint32_t NextUInt();

private:
    static std::mt19937& Engine();
};

}  // namespace engine
