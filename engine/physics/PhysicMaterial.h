#pragma once

namespace engine {

/// How the friction or bounciness of two touching colliders is combined. When the two colliders ask for
/// different modes, the later one in this list wins (Maximum over Multiply over Minimum over Average).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

/// Surface properties of a collider.
struct PhysicMaterial {
    /// Friction while sliding (0 to 1 and beyond).
    float dynamicFriction = 0.6f;
    /// Friction at rest.
    float staticFriction = 0.6f;
    /// 0: no bounce, 1: bounces back without losing energy.
    float bounciness = 0.0f;
    /// How the frictions of two colliders combine.
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    /// How the bouncinesses of two colliders combine.
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    /// Combines two values by the stronger of the two modes.
    static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
        PhysicMaterialCombine mode = modeA > modeB ? modeA : modeB;
        switch (mode) {
            case PhysicMaterialCombine::Minimum:
                return a < b ? a : b;
            case PhysicMaterialCombine::Multiply:
                return a * b;
            case PhysicMaterialCombine::Maximum:
                return a > b ? a : b;
            case PhysicMaterialCombine::Average:
                break;
        }
        return (a + b) * 0.5f;
    }
};

}  // namespace engine
