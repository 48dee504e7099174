#pragma once

namespace engine {

class RenderSystem;

/// A component told when cameras start or stop seeing renderers. Derive a component from it as well as
/// from ComponentOf. By default it follows the renderers of its own node, one call per renderer change:
/// OnBecameVisible when a camera first sees one, OnBecameInvisible when none sees it any more (or it is
/// disabled), and only while the receiver is active and enabled. A receiver whose FollowsSubtree is true
/// (an animator over its meshes) follows its whole subtree as one: OnBecameVisible when some renderer below
/// becomes seen, OnBecameInvisible when none is, with the first visibility pass after a renderer below
/// comes on telling it either way; it is told whether enabled or not, so its state stays right.
class VisibilityReceiver {
public:
    VisibilityReceiver() = default;
    /// A copy has been told nothing yet.
    VisibilityReceiver(const VisibilityReceiver&) {}
    VisibilityReceiver& operator=(const VisibilityReceiver&) { return *this; }
    virtual ~VisibilityReceiver() = default;
    /// A camera began to see the renderer (or the subtree).
    virtual void OnBecameVisible() {}
    /// No camera sees the renderer (or the subtree) any more.
    virtual void OnBecameInvisible() {}
    /// True to follow every renderer of the node's subtree as one.
    virtual bool FollowsSubtree() const { return false; }

private:
    friend class RenderSystem;
    // What a subtree receiver was last told: -1 nothing yet, 0 invisible, 1 visible.
    signed char subtreeState_ = -1;
};

}  // namespace engine
