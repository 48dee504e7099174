#pragma once

namespace game {

/// What a gun tells the other components on its object (its effects, sounds and alerts). The gun collects
/// every component of its object that implements this interface once, when it is created, and calls them
/// in the order the components sit on the object. Every notification has an empty default, so a listener
/// overrides only what it reacts to.
class IGunListener {
public:
    virtual ~IGunListener() = default;

    /// A spent case leaves the gun (the holder's eject animation event).
    virtual void OnEject() {}
    /// A round is chambered again (the holder's rechamber animation event).
    virtual void OnRechamber() {}
    /// The pump action ended.
    virtual void OnPump() {}
    /// A volley left the gun; delay is the seconds after this frame's first volley (several volleys in one
    /// frame when the fire rate is above the frame rate), 0 for the first.
    virtual void OnFire(float delay) { (void)delay; }
    /// The firing streak ended.
    virtual void OnCeaseFire() {}
    /// A volley was asked for and nothing left the gun (empty magazine, a friend in the way).
    virtual void OnEmptyFire() {}
    /// One bullet went from the reserve into the magazine.
    virtual void OnBulletLoad() {}
    /// The magazine load finished (also after a partial fill from a short reserve).
    virtual void OnFullyLoaded() {}
    /// A single-bullet load began.
    virtual void OnBulletLoadStart() {}
    /// The pump action began.
    virtual void OnPumpStart() {}
    /// A magazine load began.
    virtual void OnMagazineLoadStart() {}

protected:
    IGunListener() = default;
    IGunListener(const IGunListener&) = default;
    IGunListener& operator=(const IGunListener&) = default;
};

}  // namespace game
