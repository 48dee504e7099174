#pragma once

#include <ostream>

namespace game {

/// Consistency check of the behaviour graphs the tables name. A graph set is the graphs of one
/// `AIConfig` (its trees, then its state machines, sharing one blackboard): an actor record's `AIConfig`
/// and `ChangeGroupFriendAIConfig`, and the `AIConfig` of a boss group entry or a spawn list placement.
/// For each set:
/// - every graph loads and passes `engine::GraphLibrary::Validate` (each problem its own line);
/// - over the sets whose graphs all load: every link names a variable some graph of the set declares,
///   of the link's type; every `TargetMotor` of the set's tasks links one and the same variable
///   (`SetAngleYOffset`, which never reads it, may leave it out); the cooldown (`EnterTime` of `EnterCD`
///   and `CheckCD`), light (`LightGOs` of `SpawnCheckLight` and `DespawnCheckLight`) and patrol group
///   (`GroupIndex` of `ChangePatrolGroup` and a group `ActorPatrol`) pairs meet on shared variables: a
///   writer or reader is linked, and what one writes another reads;
/// - every `ActorId` setting of a task names a record of `GameDataManager::ActorInfos`;
/// - an air task (`AirAim`, `AirFire`, `TakeFlight`) runs only for an actor whose template
///   ("Avatars/" + `Prefab`) carries a `HelicopterController` on its root, the node its graphs run on.
/// A missing or broken graph stays the actor's error at spawn; here it is named with the actor and the
/// graph. Each problem is one line "table, key, field: problem", as `DataCheck` writes them.
class AIGraphCheck {
public:
    /// Checks the graphs named by the tables already loaded in `GameDataManager` (the game's tasks and
    /// blackboard types are registered first); returns the number of problems reported.
    static int Check(std::ostream& report);
};

}  // namespace game
