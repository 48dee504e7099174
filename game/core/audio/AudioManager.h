#pragma once

#include <deque>
#include <glm/vec3.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace game {

/// A pool of 3D one-shot sources for sounds placed in the world. The pooled sources live under the
/// persistent node "Audio Root" and are reused once their clip has played.
class AudioManager : public engine::ComponentOf<AudioManager> {
public:
    /// Host of the recycle routines, set on creation.
    static AudioManager* instance();
    /// The persistent parent of the pooled sources.
    static engine::Node* audioRoot();
    /// Number of idle sources.
    static int Count();

    /// Plays the clip once from a pooled 3D source at the position; it goes back to the pool when the clip
    /// has played (game time). Nothing without a manager or a clip.
    static void PlayClipAtPoint(const engine::AudioClipPtr& clip, glm::vec3 position, float volume);
    /// Stops the recycling and destroys every pooled source, idle or still playing (one left playing would
    /// never be reused nor destroyed); called when a battle is left.
    static void CleanupAudioSources();

    /// Becomes the host of the pool and makes its "Audio Root" (a manager that came after a gone one drops
    /// the old sources).
    void Awake() override;
    /// Stops hosting the pool; PlayClipAtPoint then plays nothing.
    void OnDestroy() override;

private:
    engine::Routine Recycle(engine::Handle<engine::AudioSource> source, float length);
};

}  // namespace game
