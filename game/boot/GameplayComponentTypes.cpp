/*
 * Binds the gameplay component classes to the strings by which templates and scene files ask for
 * them. One call fills engine::ComponentRegistry, and GameLoader::RegisterComponents makes it
 * last, after the loader's own, core, text, config and screen types. Entries pair a class with its
 * string directly, except where a class or a group of types brings a registration function of its
 * own, as the navigation types and the AI tasks do. Nothing is stored here, but the call has to
 * come before data that names these types is read.
 */
#include "game/boot/GameplayComponentTypes.h"

#include "engine/nav/NavMesh.h"
#include "engine/template/ComponentRegistry.h"
#include "game/actors/Actor.h"
#include "game/actors/ActorMovement.h"
#include "game/actors/ActorRagdollAndIK.h"
#include "game/actors/AimIK.h"
#include "game/actors/BaseActorController.h"
#include "game/actors/BodyPart.h"
#include "game/actors/CharacterEffects.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/FlockEntity.h"
#include "game/actors/RagdollController.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/actors/ThirdPersonController.h"
#include "game/actors/ThirdPersonInput.h"
#include "game/ai/AIFlashlight.h"
#include "game/ai/AIMovement.h"
#include "game/ai/AIAlertReceiver.h"
#include "game/ai/AISight.h"
#include "game/ai/AIWalkDirection.h"
#include "game/ai/CloseToCover.h"
#include "game/ai/BaseBrain.h"
#include "game/ai/Cover.h"
#include "game/ai/DarkZone.h"
#include "game/ai/GrassZone.h"
#include "game/ai/HelicopterController.h"
#include "game/ai/LightZone.h"
#include "game/combat/AIListener.h"
#include "game/combat/AddsustainingForce.h"
#include "game/combat/Alert.h"
#include "game/combat/BaseGun.h"
#include "game/combat/BaseMelee.h"
#include "game/combat/CharacterActiveSkill.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/CharacterInventory.h"
#include "game/combat/CharacterOutline.h"
#include "game/combat/DamageBuff.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/ExplosiveBarrelScript.h"
#include "game/combat/BodyPartHealth.h"
#include "game/combat/BulletShield.h"
#include "game/combat/ClearTrailRenderOnDisable.h"
#include "game/combat/DamageTrigger.h"
#include "game/combat/DelayActive.h"
#include "game/combat/DespawnParentBullet.h"
#include "game/combat/DestroySelf.h"
#include "game/combat/FaceToBattleCamera.h"
#include "game/combat/FaceToMoveDir.h"
#include "game/combat/Flashlight.h"
#include "game/combat/GlassPieceShrink.h"
#include "game/combat/Grenade.h"
#include "game/combat/GrenadeScript.h"
#include "game/combat/Gun.h"
#include "game/combat/GunAlerts.h"
#include "game/combat/GunAmmo.h"
#include "game/combat/GunEffects.h"
#include "game/combat/GunSounds.h"
#include "game/combat/HeadShotEffectHandler.h"
#include "game/combat/IgnoreTimeScale.h"
#include "game/combat/Laser.h"
#include "game/combat/LaserScope.h"
#include "game/combat/Melee.h"
#include "game/combat/MeleeAlerts.h"
#include "game/combat/MeleeEffects.h"
#include "game/combat/MeleeSounds.h"
#include "game/combat/MovementScript.h"
#include "game/combat/Phone.h"
#include "game/combat/Projectile.h"
#include "game/combat/ProjectileScript.h"
#include "game/combat/PropAdsorption.h"
#include "game/combat/PropBase.h"
#include "game/combat/PropDamageArea.h"
#include "game/combat/PropDisguiseBox.h"
#include "game/combat/PropForceFieldEmitter.h"
#include "game/combat/PropLandmine.h"
#include "game/combat/PropResistantWall.h"
#include "game/combat/PropLaya.h"
#include "game/combat/PropWormhole.h"
#include "game/combat/Radio.h"
#include "game/combat/SmokeGrenade.h"
#include "game/combat/RandomMaterialUV.h"
#include "game/combat/Tool.h"
#include "game/combat/SuperFireHandler.h"
#include "game/combat/ToxicGrenade.h"
#include "game/combat/VisionBuff.h"
#include "game/hud/ActiveSkillBar.h"
#include "game/hud/AmmoBar.h"
#include "game/hud/BattleHUDPanel.h"
#include "game/hud/CrossHairHandler.h"
#include "game/hud/DropItem.h"
#include "game/hud/DropWeaponItem.h"
#include "game/hud/ExpHandler.h"
#include "game/hud/GrenadeBar.h"
#include "game/hud/HitEnemyNumberHandler.h"
#include "game/menu/GameMenu.h"
#include "game/world/BossChest.h"
#include "game/world/BossShowHandler.h"
#include "game/world/BossShowHideGameObjects.h"
#include "game/world/CameraBase.h"
#include "game/world/CameraCulling.h"
#include "game/world/CameraSwitcher.h"
#include "game/world/Door.h"
#include "game/world/ElevatorController.h"
#include "game/world/ElevatorInTrigger.h"
#include "game/world/ElevatorOutTrigger.h"
#include "game/world/ObjectChunk.h"
#include "game/world/ObjectChunkExploder.h"
#include "game/world/Shrink.h"
#include "game/world/TestBattleArea.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "game/world/SceneChangeController.h"
#include "game/world/ScenePointHandler.h"
#include "game/world/SupportDrone.h"
#include "game/world/Trigger.h"
#include "game/world/FirstWeaponPickup.h"
#include "game/world/PropEquipHandler.h"
#include "game/world/PropFlashHandler.h"
#include "game/world/PropHandler.h"
#include "game/world/PropItemHandler.h"
#include "game/world/PropWeaponHandler.h"
#include "game/world/Floor.h"
#include "game/world/Group.h"
#include "game/world/ScrollUV.h"
#include "game/world/SetRigidbodyVelocity.h"
#include "game/world/SpriteFull.h"
#include "game/world/AirConFan.h"
#include "game/world/Visual.h"
#include "game/world/NoOfBalls.h"
#include "game/ai/tasks/AITasks.h"

namespace game {

// A new component needs two edits here: its header among the includes and a line in this list. The
// compiler does not compare the string with the class, so a misspelt string still builds and binds
// the class to the wrong name. The strings are also part of the data format: a class can be
// renamed in code while its string stays, but changing a string means changing the templates and
// scenes that use it.
void GameplayComponentTypes::Register() {
    using engine::ComponentRegistry;
    // Other code reaches this component through GameWorld::Instance and not through the registry.
    // That pointer is null until a world exists, which is why GameLoader::CheckPaused tests it
    // before suspending anything.
    ComponentRegistry::Register<GameWorld>("GameWorld");
    ComponentRegistry::Register<CameraBase>("CameraBase");
    ComponentRegistry::Register<CameraCulling>("CameraCulling");
    ComponentRegistry::Register<CrossHairHandler>("CrossHairHandler");
    ComponentRegistry::Register<EnemySpawner>("EnemySpawner");
    ComponentRegistry::Register<Door>("Door");
    ComponentRegistry::Register<Trigger>("Trigger");
    ComponentRegistry::Register<GrenadeBar>("GrenadeBar");
    ComponentRegistry::Register<ActiveSkillBar>("ActiveSkillBar");
    ComponentRegistry::Register<SceneChangeController>("SceneChangeController");
    ComponentRegistry::Register<BossShowHideGameObjects>("BossShowHideGameObjects");
    ComponentRegistry::Register<BossShowHandler>("BossShowHandler");
    ComponentRegistry::Register<CameraSwitcher>("CameraSwitcher");
    // The controller and its two triggers are three separate types with a line each, and
    // registering the controller brings in neither of the triggers. They are also distinct from
    // the plain "Trigger" above.
    ComponentRegistry::Register<ElevatorController>("ElevatorController");
    ComponentRegistry::Register<ElevatorInTrigger>("ElevatorInTrigger");
    ComponentRegistry::Register<ElevatorOutTrigger>("ElevatorOutTrigger");
    ComponentRegistry::Register<ObjectChunk>("ObjectChunk");
    ComponentRegistry::Register<ObjectChunkExploder>("ObjectChunkExploder");
    ComponentRegistry::Register<Shrink>("Shrink");
    ComponentRegistry::Register<TestBattleArea>("TestBattleArea");
    ComponentRegistry::Register<ScenePointHandler>("ScenePointHandler");
    ComponentRegistry::Register<BossChest>("BossChest");
    ComponentRegistry::Register<SupportDrone>("SupportDrone");
    // The scene scripts of the battle and menu scenes.
    ComponentRegistry::Register<Floor>("Floor");
    ComponentRegistry::Register<Group>("Group");
    ComponentRegistry::Register<ScrollUV>("ScrollUV");
    ComponentRegistry::Register<SetRigidbodyVelocity>("SetRigidbodyVelocity");
    ComponentRegistry::Register<SpriteFull>("SpriteFull");
    ComponentRegistry::Register<AirConFan>("AirConFan");
    ComponentRegistry::Register<Visual>("Visual");
    ComponentRegistry::Register<NoOfBalls>("NoOfBalls");
    // Buff effects find an actor by asking a node for this component. An object without it counts
    // as no actor there: a dead target lacking it, for instance, yields no summoned copy.
    ComponentRegistry::Register<Actor>("Actor");
    // The buff effects reach health through the actor and check it for null, so on an actor
    // without health the healing and the raising of the health and armour maximums are skipped.
    ComponentRegistry::Register<CharacterHealth>("CharacterHealth");
    ComponentRegistry::Register<CharacterEffects>("CharacterEffects");
    // This class registers itself, so the string it is known by is kept with the class and not in
    // this list. Look there when changing the name; adding a direct line here as well would
    // register the type twice.
    CharacterMotor::RegisterComponentType();
    ComponentRegistry::Register<BodyPart>("BodyPart");
    ComponentRegistry::Register<ThirdPersonInput>("ThirdPersonInput");
    ComponentRegistry::Register<ThirdPersonController>("ThirdPersonController");
    ComponentRegistry::Register<ThirdPersonCamera>("ThirdPersonCamera");
    ComponentRegistry::Register<FlockEntity>("FlockEntity");
    ComponentRegistry::Register<RagdollController>("RagdollController");
    ComponentRegistry::Register<AimIK>("AimIK");
    ComponentRegistry::Register<ActorRagdollAndIK>("ActorRagdollAndIK");
    ComponentRegistry::Register<BaseGun>("BaseGun");
    ComponentRegistry::Register<Gun>("Gun");
    ComponentRegistry::Register<Melee>("Melee");
    ComponentRegistry::Register<MeleeSounds>("MeleeSounds");
    ComponentRegistry::Register<MeleeAlerts>("MeleeAlerts");
    ComponentRegistry::Register<GunSounds>("GunSounds");
    ComponentRegistry::Register<GunAlerts>("GunAlerts");
    ComponentRegistry::Register<GunAmmo>("GunAmmo");
    ComponentRegistry::Register<Alert>("Alert");
    // When this component wakes it collects the alert listeners among the components of its own
    // object. Components that should react to alerts therefore belong on the same object as the
    // "AIListener"; those on child objects are not searched.
    ComponentRegistry::Register<AIListener>("AIListener");
    ComponentRegistry::Register<AIAlertReceiver>("AIAlertReceiver");
    ComponentRegistry::Register<Laser>("Laser");
    ComponentRegistry::Register<LaserScope>("LaserScope");
    // "Projectile" and "ProjectileScript" are different classes with different headers, not two
    // names for one type. Data that swaps them gets another component, so keep both lines and keep
    // each string with its own class.
    ComponentRegistry::Register<Projectile>("Projectile");
    ComponentRegistry::Register<DamageTrigger>("DamageTrigger");
    ComponentRegistry::Register<ProjectileScript>("ProjectileScript");
    ComponentRegistry::Register<DespawnParentBullet>("DespawnParentBullet");
    ComponentRegistry::Register<Tool>("Tool");
    ComponentRegistry::Register<Phone>("Phone");
    ComponentRegistry::Register<Radio>("Radio");
    ComponentRegistry::Register<Flashlight>("Flashlight");
    // As with the projectiles, "Grenade" and "GrenadeScript" further down are two classes. The
    // smoke and toxic grenades likewise have strings of their own, so a template picks the exact
    // type and not a general grenade with a setting.
    ComponentRegistry::Register<Grenade>("Grenade");
    ComponentRegistry::Register<SmokeGrenade>("SmokeGrenade");
    ComponentRegistry::Register<ToxicGrenade>("ToxicGrenade");
    ComponentRegistry::Register<VisionBuff>("VisionBuff");
    ComponentRegistry::Register<DamageBuff>("DamageBuff");
    ComponentRegistry::Register<CharacterOutline>("CharacterOutline");
    ComponentRegistry::Register<GrenadeScript>("GrenadeScript");
    ComponentRegistry::Register<AISight>("AISight");
    ComponentRegistry::Register<ExplosiveBarrelScript>("ExplosiveBarrelScript");
    ComponentRegistry::Register<PropForceFieldEmitter>("PropForceFieldEmitter");
    ComponentRegistry::Register<PropLandmine>("PropLandmine");
    ComponentRegistry::Register<PropDisguiseBox>("PropDisguiseBox");
    ComponentRegistry::Register<PropResistantWall>("PropResistantWall");
    ComponentRegistry::Register<SuperFireHandler>("SuperFireHandler");
    ComponentRegistry::Register<GunEffects>("GunEffects");
    ComponentRegistry::Register<MeleeEffects>("MeleeEffects");
    ComponentRegistry::Register<EffectHandler>("EffectHandler");
    ComponentRegistry::Register<BodyPartHealth>("BodyPartHealth");
    ComponentRegistry::Register<BulletShield>("BulletShield");
    // The small scene components of effect templates.
    ComponentRegistry::Register<FaceToBattleCamera>("FaceToBattleCamera");
    ComponentRegistry::Register<FaceToMoveDir>("FaceToMoveDir");
    ComponentRegistry::Register<GlassPieceShrink>("GlassPieceShrink");
    ComponentRegistry::Register<HeadShotEffectHandler>("HeadShotEffectHandler");
    ComponentRegistry::Register<IgnoreTimeScale>("IgnoreTimeScale");
    // No include above carries this class's name; it arrives with one of the other headers. Check
    // for that before dropping an include that seems to serve a single line of this list.
    ComponentRegistry::Register<IgnoreTimeScaleOnlyOne>("IgnoreTimeScaleOnlyOne");
    ComponentRegistry::Register<ClearTrailRenderOnDisable>("ClearTrailRenderOnDisable");
    ComponentRegistry::Register<DelayActive>("DelayActive");
    ComponentRegistry::Register<DestroySelf>("DestroySelf");
    ComponentRegistry::Register<RandomMaterialUV>("RandomMaterialUV");
    // The lower-case "s" in the middle is part of both the class name and the string. Correcting
    // the spelling of the string here alone would cut off data written with this one.
    ComponentRegistry::Register<AddsustainingForce>("AddsustainingForce");
    ComponentRegistry::Register<MovementScript>("MovementScript");
    ComponentRegistry::Register<CharacterInventory>("CharacterInventory");
    ComponentRegistry::Register<CharacterGrenade>("CharacterGrenade");
    // The passive skill buff reaches this component through a handle held by the actor and does
    // nothing when the handle is empty, so an actor without the component simply ignores that
    // buff.
    ComponentRegistry::Register<CharacterActiveSkill>("CharacterActiveSkill");
    ComponentRegistry::Register<Cover>("Cover");
    ComponentRegistry::Register<AIMovement>("AIMovement");
    ComponentRegistry::Register<AIWalkDirection>("AIWalkDirection");
    ComponentRegistry::Register<CloseToCover>("CloseToCover");
    ComponentRegistry::Register<AIFlashlight>("AIFlashlight");
    ComponentRegistry::Register<BaseBrain>("BaseBrain");
    ComponentRegistry::Register<GrassZone>("GrassZone");
    ComponentRegistry::Register<LightZone>("LightZone");
    ComponentRegistry::Register<DarkZone>("DarkZone");
    ComponentRegistry::Register<HelicopterController>("HelicopterController");
    ComponentRegistry::Register<HitEnemyNumberHandler>("HitEnemyNumberHandler");
    ComponentRegistry::Register<DropItem>("DropItem");
    ComponentRegistry::Register<DropWeaponItem>("DropWeaponItem");
    ComponentRegistry::Register<ExpHandler>("ExpHandler");
    ComponentRegistry::Register<PropWormhole>("PropWormhole");
    // The base class has a string of its own beside the more specific props. Summoning looks for a
    // PropBase on what it spawned and passes it the summoning actor through Init; a prop without
    // one is still spawned but is not told its owner.
    ComponentRegistry::Register<PropBase>("PropBase");
    ComponentRegistry::Register<PropDamageArea>("PropDamageArea");
    ComponentRegistry::Register<PropLaya>("PropLaya");
    ComponentRegistry::Register<PropAdsorption>("PropAdsorption");
    ComponentRegistry::Register<PropHandler>("PropHandler");
    ComponentRegistry::Register<PropEquipHandler>("PropEquipHandler");
    ComponentRegistry::Register<PropItemHandler>("PropItemHandler");
    ComponentRegistry::Register<PropWeaponHandler>("PropWeaponHandler");
    ComponentRegistry::Register<PropFlashHandler>("PropFlashHandler");
    ComponentRegistry::Register<FirstWeaponPickup>("FirstWeaponPickup");
    ComponentRegistry::Register<AmmoBar>("AmmoBar");
    ComponentRegistry::Register<BattleHUDPanel>("BattleHUDPanel");
    ComponentRegistry::Register<GameMenu>("GameMenu");
    // These two also register through their own functions, so their strings are found with the
    // classes, as for CharacterMotor.
    ActorMovement::RegisterComponentType();
    BaseActorController::RegisterComponentType();
    // Characters walking the navigation mesh carry its agent, and nothing below registers the types.
    engine::NavMesh::RegisterComponentTypes();
    // The graphs the characters run name the game's tasks and blackboard types by class name.
    AITasks::Register();
}

}  // namespace game
