#pragma once

#include <glm/vec3.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace game {

/// A pool of 3D one-shot sources for sounds placed in the world. The pooled sources live under the
/// persistent node "Audio Root" and are reused once their clip has played.
///
/// A playing source is kept on a recycle list with the game time its clip ends; the manager walks the
/// list every frame and puts each source whose clip has played back on the idle queue (stopped and
/// deactivated), in the order the sounds started. A source is never back before the frame after the one
/// it started in. Both lists keep their storage, so once the pool has grown to what a battle plays at
/// once, playing and recycling allocate nothing. A source destroyed from outside is dropped from both.
class AudioManager : public engine::ComponentOf<AudioManager> {
public:
    /// The host of the pool, set on creation.
    static AudioManager* instance();
    /// The persistent parent of the pooled sources.
    static engine::Node* audioRoot();
    /// Number of idle sources.
    static int Count();
    /// Number of sources still playing (on the recycle list).
    static int PlayingCount();

    /// Plays the clip once from a pooled 3D source at the position; it goes back to the pool when the clip
    /// has played (game time). Nothing without a manager or a clip.
    static void PlayClipAtPoint(const engine::AudioClipPtr& clip, glm::vec3 position, float volume);
    /// Stops the recycling and destroys every pooled source, idle or still playing (one left playing would
    /// never be reused nor destroyed); called when a battle is left.
    static void CleanupAudioSources();

    /// Becomes the host of the pool and makes its "Audio Root" (a manager that came after a gone one drops
    /// the old sources).
    void Awake() override;
    /// Returns the sources whose clip has played to the idle queue.
    void Update() override;
    /// Stops hosting the pool; PlayClipAtPoint then plays nothing.
    void OnDestroy() override;
};

}  // namespace game
