/*
 * Passes the two animation component types to the component registry, each under its class name as
 * text.
 */
#include "engine/anim/AnimModule.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/template/ComponentRegistry.h"

namespace engine {

void AnimModule::RegisterComponents() {
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::Register<Animation>("Animation");
}

}  // namespace engine
