#include "game/core/audio/BGMusic.h"

#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

namespace game {

void BGMusic::Start() {
    // The music object that came first stays and keeps playing; a later one (a scene that brings its own,
    // or two started in one frame) removes itself. Choosing by search order instead could remove both
    // when they start together, or the one already playing.
    static engine::Handle<engine::Node> kept;
    engine::Node* current = kept.Get();
    if (current != nullptr && current != GetNode()) {
        engine::Object::Destroy(GetNode());
        return;
    }
    kept = GetNode();
    engine::Object::DontDestroyOnLoad(GetNode());
}

}  // namespace game
