// Life and death: the hit reception (what counts, the block, the dropped grenade, the hit reaction, the
// damage modifiers and the notices), the death by damage with its kill bookkeeping and rewards, the forced
// death, resurrection, the hit-reaction state and the successful-hit notice.
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Finite.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterHealth.h"
#include "game/actors/CharacterListeners.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/RagdollController.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/BaseGun.h"
#include "game/combat/BaseMelee.h"
#include "game/combat/CharacterGrenade.h"
#include "game/combat/EffectHandler.h"
#include "game/combat/Grenade.h"
#include "game/combat/Gun.h"
#include "game/combat/Hit.h"
#include "game/combat/PropWormhole.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Layers.h"
#include "game/core/Texts.h"
#include "game/data/ActorInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/DataEnums.h"
#include "game/data/GameDataManager.h"
#include "game/data/IBattleWorld.h"
#include "game/data/StaticDatas.h"
#include "game/data/WeaponInfo.h"
#include "game/data/profile/UserData.h"
#include "game/hud/BattleRandomEventManager.h"
#include "game/menu/GameMenu.h"
#include "game/menu/GuideManager.h"
#include "game/world/BattleManager.h"
#include "game/world/GameWorld.h"

namespace game {

using engine::Log;
using engine::Mathf;
using engine::Quat;

namespace {

// A null node gives null, so the handle of an attacker that is gone can be passed in directly;
// OnHit and Die then skip the buff steps that need the striker or killer.
game::Actor* ActorOf(engine::Node* node) {
    return node ? node->GetComponent<Actor>() : nullptr;
}

// Null without a world or without a current player, so callers test the result before they use it.
game::Actor* CurrentPlayer() {
    return GameWorld::Instance ? GameWorld::Instance->CurrentPlayer.Get() : nullptr;
}

// Without a menu the sub-level counts as 0, which gives killBookkeeping no step of energy decline.
int CurrentSubLevel() {
    return GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
}

// Angle in degrees from +Z towards +X, with the height ignored: (1, 0, 0) gives 90 and (0, 0, -1)
// gives 180. A vector with no horizontal part gives a fixed 0, since atan2 of two zeros depends on
// their signs.
float HorizontalYaw(glm::vec3 v) {
    if (v.x == 0.0f && v.z == 0.0f) return 0.0f;
    return std::atan2(v.x, v.z) * Mathf::Rad2Deg;
}

/// Spawns a pooled effect, attaches it to the actor's effect point its handler names, and returns it to
/// the pool after the handler's life.
void SpawnAttachedEffect(const std::string& path, game::Actor& actor) {
    if (!BattleManager::Current || path.empty()) return;
    engine::Node* effect = BattleManager::Current->GameFxSpawner(path, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!effect) return;
    EffectHandler* handler = effect->GetComponent<EffectHandler>();
    if (!handler) return;
    handler->Init(actor.EffectPoint(handler->EP));
    BattleManager::Current->GameFxDespawner(effect, handler->Life);
}

}  // namespace

// --- hit reception -------------------------------------------------------------------------------------

void CharacterMotor::OnHit(Hit hit) {
    // The hit is a copy that the steps below change in turn: the early ones may drop it, the
    // middle ones adjust its factors and damage, and the last ones hand the result to the
    // listeners, the attacker and the buffs. The order matters, because a step that returns also
    // keeps all later ones from running. No health is taken in this method itself; the final hit
    // goes out as "OnTakenHit".
    if (!operational_ || !actor_) return;
    game::Actor& actor = *actor_;
    GameWorld* world = GameWorld::Instance;
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    const bool isPlayer = actor.IsPlayer();
    engine::Node* attacker = hit.Attacker.Get();
    game::Actor* player = CurrentPlayer();
    const bool byPlayer = !isPlayer && attacker && player && attacker == player->GetNode();

    // 1. The player in cover and not aiming is out of reach of all but area hits; the wave's start
    // protects it for a while.
    if (isPlayer) {
        if (IsInCover() && !IsAiming() && !hit.IsAreaOfEffect) return;
        // Without a world the protection counts from game time 0. With a wave started at 100 and 3
        // seconds of protection, a hit at 102 is dropped and one at 103 goes on, since 3 < 3 is
        // false.
        const float waveStart = world ? world->WaveStartTime : 0.0f;
        if (GameHelper::GameTime() - waveStart < influences.EquipProperty->InvincibleInWaveSecond) return;
    }
    // 2. Invincibility and the shield.
    if (actor.IsInvincible()) return;
    // The shield takes one whole hit, whatever its damage, and is then switched off. Hits dropped
    // by the checks above do not use it up.
    if (actor.Protected) {
        actor.SetProtect(false);
        return;
    }
    if (IsInvincible) return;
    // 3. A blocked melee strike.
    if (hit.IsMelee() && _wantsToBlock) {
        // Above 0 when the hit normal lies within 90 degrees of the character's forward direction.
        // A strike exactly from the side gives 0 and is not blocked.
        const float facing = glm::dot(GetNode()->Forward(), hit.Normal);
        engine::Node* shield = _equippedWeapon.Shield.Get();
        if (shield && shield->ActiveInHierarchy() && facing > 0.0f) {
            // The shield node receives the hit in place of the character, and the attacker gets no
            // successful-hit notice from here.
            shield->SendMessage("OnHit", hit);
            return;
        }
        // The right hand's melee weapon is preferred. Fists do not stop a machete strike: such a
        // hit passes on to the steps below like an unblocked one.
        BaseMelee* melee = Weapon.RightMelee() ? Weapon.RightMelee() : Weapon.LeftMelee();
        if (facing > 0.0f && melee && !(melee->Type == WeaponType::Fist && hit.Type == HitType::Machete)) {
            setTrigger(ParamSuccessfulBlock);
            SendMessage("OnBlock", hit);
            return;
        }
    }
    // 4. A grenade in hand: without DropOnHit the thrower holds on and the hit only tells the attacker.
    if (_isThrowing) {
        if (!Grenade.DropOnHit) {
            if (attacker) attacker->SendMessage("NotifySuccessfulHit", hit);
            return;
        }
        // Unlike the case above, this one does not return: the grenade is let go and the character
        // still takes the hit.
        dropThrow();
    }
    // 5. The hit reaction (a strike it interrupts ends in the next late update).
    const float now = engine::Time::TimeSinceSceneLoad();
    // Hits that come too soon get the IK push in place of the animation. With a ReactionDelay of
    // 0.5 and the last animated reaction at 10.0, a hit at 10.3 gets the push and one at 10.5 is
    // animated again. The push leaves _lastHitReactionTime alone, so a stream of quick hits does
    // not put off the next animation.
    if (_getHitWait > 0.0f || now - _lastHitReactionTime < hit.ReactionDelay || IsChangingWeapon()) {
        startIKHitReaction(hit.Normal);
    } else {
        // A boss, or a hit with IgnoreHitAnim, gets neither the animation nor the push, and the
        // reaction time is not renewed.
        if (!(actor.Info && actor.Info->IsBoss) && !hit.IgnoreHitAnim) {
            // DeltaAngle takes the short way round the circle: a body yaw of 350 and a hit yaw of
            // 10 give 20, not -340.
            setFloat(ParamGetHitAngle, Mathf::DeltaAngle(bodyYaw(), HorizontalYaw(hit.Normal)));
            // A character on the move, out of cover and not yet reacting gets type -1 together
            // with its movement direction; otherwise the type follows the weapon held.
            if (glm::length(_localMovement) > Mathf::Epsilon && !_isGettingHit && !IsInCover()) {
                setInt(ParamGetHitType, -1);
                setFloat(ParamGetHitMove, HorizontalYaw(_localMovement));
            } else {
                setInt(ParamGetHitType, weaponBodyValue());
            }
            _lastHitReactionTime = now;
            // An animator trigger stays set until it is used, so a cancel left over from an
            // earlier reaction could end this one as it starts.
            resetTrigger(ParamCancelGetHit);
            setTrigger(ParamGetHit);
        }
        // This belongs to the animated branch, though it also holds for bosses and IgnoreHitAnim
        // hits; a hit answered with the IK push does not stop the firing.
        if (IsMovingToCoverOffset() || IsInCoverOffset()) _wantsToFire = false;
    }
    // 6, 7. The player's damage bonuses and one-shot kills on others.
    if (byPlayer) {
        // The bonuses are summed in AdditionFactor and leave Damage as it is; the one-shot kill
        // below is the exception and sets Damage itself.
        const EquipInfluenceData& equips = *influences.EquipProperty;
        const TalentInfluenceData& talents = *influences.TalentProperty;
        hit.AdditionFactor += influences.BuffProperty->DamageFactor;
        // Health is read before this hit counts, and the test is strict: with a maximum of 200, a
        // target at 99 gives the bonus and one at exactly 100 does not.
        if (actor.Health() < actor.MaxHealth() * 0.5f) {
            if (equips.DamageFactorByTargetHp > 0.0f) hit.AdditionFactor += equips.DamageFactorByTargetHp;
            if (talents.DamageFactorByTargetHp > 0.0f) hit.AdditionFactor += talents.DamageFactorByTargetHp;
        }
        if (hit.WeaponPowerType == WeaponPowerType::Middle && equips.MiddleWeaponMasterDamageFactor > 0.0f)
            hit.AdditionFactor += equips.MiddleWeaponMasterDamageFactor;
        if (hit.WeaponPowerType == WeaponPowerType::Heavy && equips.HeavyWeaponMasterDamageFactor > 0.0f)
            hit.AdditionFactor += equips.HeavyWeaponMasterDamageFactor;
        // The random number is drawn last, so no roll is made for a boss or while the buff is off.
        if (!(actor.Info && actor.Info->IsBoss) && influences.BuffProperty->OneShotKill &&
            engine::Random::Value() <= StaticDatas::OneShotKillProb)
            hit.Damage = actor.Health();
    }
    // 8. A head shot on anyone but the player, whoever the attacker; without a current player its factor
    // is 1 and the talent term is left out.
    if (!isPlayer && IsHeadShot(hit.Position)) {
        const float k = byPlayer ? player->GetHeadKillAttackFactor() : 1.0f;
        hit.AdditionFactor += k * StaticDatas::HeadShotFactor + influences.EquipProperty->CritPower;
        CharacterMotor* playerMotor = player ? player->Motor() : nullptr;
        if (Gun* gun = playerMotor ? dynamic_cast<Gun*>(playerMotor->Weapon.Gun()) : nullptr)
            hit.AdditionFactor += gun->GetTalentHeadShotFactor();
    }
    // 9. The player's damage reduction, rounded up; hits of explosive-weapon characters are counted.
    if (isPlayer) {
        // The reductions multiply rather than add: 0.2, 0.1 and 0 leave 0.8 * 0.9 * 1 = 0.72, and
        // 15 damage becomes 10.8, rounded up to 11. Each factor stops at 0, so a reduction above 1
        // cannot turn damage into a negative value, nor can two of them multiply back to a
        // positive one.
        const float reduction = std::max(0.0f, 1.0f - influences.TalentProperty->DamageReductionPercent) *
                                std::max(0.0f, 1.0f - influences.BuffProperty->DamageReductionPercent) *
                                std::max(0.0f, 1.0f - influences.EquipProperty->DamageReduction);
        hit.Damage = std::ceil(hit.Damage * reduction);
        CharacterMotor* attackerMotor = attacker ? attacker->GetComponent<CharacterMotor>() : nullptr;
        BaseGun* attackerGun = attackerMotor ? attackerMotor->Weapon.Gun() : nullptr;
        // The explosive count goes by the weapon the attacker holds, even for a melee hit, while
        // the gun count leaves melee hits out. One shot from an explosive gun raises both.
        std::shared_ptr<const game::WeaponInfo> record = attackerGun ? attackerGun->WeaponInfo() : nullptr;
        if (record && record->Type == WeaponMasterType::Explosive && world) ++world->HitByExplosiveEnemyTimes;
        if (attackerGun && !hit.IsMelee() && world) ++world->HitByEnemyGunTimes;
    }
    // 10.
    hit.Damage *= actor.GetDamageOverflowFactor();
    // The reduction is clamped to 0 to 1, so it can neither raise the damage nor push it below
    // zero: 0.25 turns 40 into 30, and 1.5 gives 0. This comes after the rounding, so the final
    // damage may have a fraction.
    if (hit.Type == HitType::Explosion) hit.Damage *= 1.0f - Mathf::Clamp01(actor.GetExplosionDamageReduction());
    // 11.
    if (isPlayer && hit.Damage > 0.0f) {
        // Tested after all reductions, so a hit brought down to 0 does not mark the wave as one
        // with lost health.
        if (world && world->BREManager) world->BREManager->CurrentWaveLostHp = true;
        GuideManager::Instance().OnGuideEvent(GuideEvent::OnBeHit);
    }
    // 12 - 14.
    SendMessage("OnTakenHit", hit);
    // The notice carries the final damage and factors, unlike the one sent above for a thrower who
    // holds on to the grenade.
    if (attacker) attacker->SendMessage("NotifySuccessfulHit", hit);
    actor.OnBuffHit(std::span<const int>(hit.BuffIds.begin(), hit.BuffIds.size()), attacker, hit);
    // 15. The attacker's buffs that answer being hit back.
    if (game::Actor* striker = ActorOf(attacker); striker && striker->ActorBuffManager && actor.ActorBuffManager)
        striker->ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnBeHit, actor.ActorBuffManager->GetAttachedBuffIds(),
                                              GetNode(), hit, false);
    // 16. The first graph runner hears of it.
    engine::GraphOwner* first = nullptr;
    // Owners in BTOs go before those in FSMOs, and empty handles are passed over. The event goes
    // to a single runner, so one hit does not start two reactions.
    for (const auto& owner : BTOs) {
        if ((first = owner.Get())) break;
    }
    if (!first) {
        for (const auto& owner : FSMOs) {
            if ((first = owner.Get())) break;
        }
    }
    if (first) first->SendEvent("OnHit");
}

void CharacterMotor::startIKHitReaction(glm::vec3 direction) {
    // A running push is not restarted: further hits within its duration keep the first direction
    // and start time.
    if (IsIKHitReacting()) return;
    _ikHit.direction = direction;
    _ikHit.weight = 1.0f;
    _ikHit.duration = HitResponseSettings.Wait;
    _ikHit.start = engine::Time::TimeSinceSceneLoad();
}

bool CharacterMotor::IsIKHitReacting() const {
    // Started at 10.0 with a duration of 0.4, it holds until just before 10.4; a duration of 0
    // means no push at all.
    return engine::Time::TimeSinceSceneLoad() - _ikHit.start < _ikHit.duration;
}

// The grenade of the throwing hand falls where it is, armed, with no speed of its own.
void CharacterMotor::dropThrow() {
    engine::Handle<engine::Node>& hand = _isGoingToThrowLeft ? _leftGrenade : _rightGrenade;
    if (engine::Node* grenade = hand.Get()) {
        // Taken off the hand first, so that it no longer follows the arm, and made active before
        // its parts are set up.
        grenade->SetParent(nullptr, true);
        grenade->SetActive(true);
        if (auto* body = grenade->GetComponent<engine::RigidBody>()) {
            // A kinematic body is not moved by gravity, so this has to be off for the grenade to
            // fall.
            body->SetIsKinematic(false);
            body->SetVelocity(glm::vec3(0.0f));
        }
        if (auto* component = grenade->GetComponent<game::Grenade>()) {
            component->Activate(0.0f, actor_);
            component->Fly(grenade->Position(), glm::vec3(0.0f), Grenade.Gravity);
        }
        // The hand lets go of the handle, so later throw steps cannot reach the grenade that now
        // lies in the world.
        hand.Reset();
    }
    // The throw ends and one grenade is used up even if the hand held no node. The count stops at
    // 0.
    _isThrowing = false;
    CharacterGrenade* grenades = actor_ ? actor_->GrenadeController.Get() : nullptr;
    if (grenades && grenades->RemainCount > 0) --grenades->RemainCount;
}

void CharacterMotor::NotifySuccessfulHit(Hit hit) {
    // OnHit of the struck character reaches this method by name through SendMessage, so the name
    // and the Hit argument must match there. The registered listeners are told first, then the
    // subscribers of SuccessfullyHit.
    for (ICharacterSuccessfulHitListener* listener : _successfulHitListeners) listener->OnSuccessfulHit(hit);
    SuccessfullyHit.Invoke(hit);
}

// --- death -----------------------------------------------------------------------------------------------

void CharacterMotor::enterDeath() {
    // Shared by Die and ForceDead, which both test IsAlive first. The flag falls before anything
    // else, so a listener that calls either of them again finds the character dead and nothing
    // runs twice. The strike, the cover and the AI are ended before the listeners hear of the
    // death.
    IsAlive = false;
    endMeleeStrike();
    clearCover();
    LastCover = nullptr;
    StopAI();
    for (ICharacterHealthListener* listener : _healthListeners) listener->OnDead();
}

void CharacterMotor::Die(Hit hit) {
    if (!IsAlive) return;
    // Done before the actor check, so a motor without an actor still dies and only the steps that
    // need the actor are left out.
    enterDeath();
    if (!actor_) return;
    game::Actor& actor = *actor_;
    GameWorld* world = GameWorld::Instance;
    const bool isPlayer = actor.IsPlayer();
    const bool isEnemy = actor.GroupId == Layers::GroupEnemyId;
    // 2 - 5. Everyone but the player: the actor's death, the kill counters and the energy.
    if (!isPlayer) {
        const bool headShot = IsHeadShot(hit.Position);
        // Compared with the full health, not with what was left: an enemy at 20 of 100 killed by a
        // hit of 50 is no assassination. Without a world it does not count as one either.
        const bool assassinate = isEnemy && hit.Damage >= actor.MaxHealth() && world && !world->HasFoundPlayer();
        if (assassinate) EventDispatcher::TriggerEvent(Texts::EventOnAssassinate);
        actor.OnDead(headShot, assassinate);
        if (isEnemy) {
            // An assassination by head shot raises the assassination event alone, but
            // killBookkeeping still counts it as a head kill.
            if (headShot && !assassinate) EventDispatcher::TriggerEvent(Texts::EventOnHeadShot);
            killBookkeeping(hit, headShot);
        }
    }
    // 6.
    if (world) world->OnActorDied(&actor);
    if (isPlayer) {
        // 7.
        ++UserData::ContinuousDeathTimes;
    } else if (isEnemy) {
        // 8.
        killRewards(hit);
    }
    // 9. The killer's buffs (every death, the player's too).
    if (game::Actor* killer = ActorOf(hit.Attacker.Get()); killer && killer->ActorBuffManager) {
        game::Actor* master = killer->Master.Get();
        const bool oneHit = (hit.Damage >= actor.MaxHealth() && killer->IsOneHitKillTriggerOther()) ||
                            (master && master->IsOneHitKillTriggerOther());
        killer->ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnKillOther, {}, killer->GetNode(), hit, oneHit);
    }
    // 10. The body.
    if (actor.Info && actor.Info->DestroyOnDead) {
        if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), 0.0f);
    } else {
        layDownBody(hit);
    }
}

// Called by Die for enemies; a forced death does not come here. The kill is counted first, then
// turned into super fire energy.
void CharacterMotor::killBookkeeping(const Hit& hit, bool headShot) {
    GameWorld* world = GameWorld::Instance;
    GameMenu* menu = GameMenu::Instance;
    const int subLevel = CurrentSubLevel();
    // A divisor of 0 gives no step of decline.
    const int dan = StaticDatas::KillSuperFireEnergyDan;
    // The division drops the remainder, so energy falls in steps. At sub-level 7 with a step of 3
    // there are 2 steps; with a factor of 0.1 the decline is 0.8, and a base of 12 gives 9.6,
    // floored to 9.
    const int steps = dan == 0 ? 0 : subLevel / dan;
    const float decline = 1.0f - StaticDatas::KillSuperFireEnergyFactor * static_cast<float>(steps);
    int e = 0;
    if (headShot) {
        if (menu) ++menu->LevelCacheHeadKillCount;
        ++UserData::TotalHeadKillEnemyCount;
        e = GameHelper::FloorToInt(StaticDatas::HeadKillSuperFireEnergy * decline);
        if (StaticDatas::OpenGreenBlood) spawnHeadShotEffect(hit);
        if (world && world->BREManager) ++world->BREManager->RECGrandTotalHeadShotNumber;
    } else {
        if (menu) ++menu->LevelCacheNormalKillCount;
        ++UserData::TotalNormalKillEnemyCount;
        e = GameHelper::FloorToInt(StaticDatas::NormalKillSuperFireEnergy * decline);
    }
    // The counters above are kept even without a world; the energy belongs to the world and ends
    // here.
    if (!world) return;
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    const float ef = static_cast<float>(e);
    // Each bonus is floored on its own: with e at 9 and both factors at 0.2, each 1.8 becomes 1
    // and 11 is added, not 12.
    int energy = world->SuperFireEnergy + e + GameHelper::FloorToInt(influences.EquipProperty->BattleShopEnergyFactor * ef) +
                 GameHelper::FloorToInt(influences.TalentProperty->BattleShopEnergyFactor * ef);
    const bool configB = StaticDatas::BigMapConfigVersion == "B";
    const bool firstMap = UserData::SelectedBigMapIndex == 0;
    if (firstMap && menu && menu->CurrentBigMapInfo) {
        const int layers = menu->CurrentBigMapInfo->SubLayerCount;
        // On the first map the whole total, energy already held included, stays one below the
        // threshold until the last sub-levels. With 10 layers the cap holds for sub-levels below
        // 8, or below 6 under config B.
        if (subLevel < layers - (configB ? 4 : 2)) energy = std::min(energy, StaticDatas::ShowSuperFireMinEnergy - 1);
    }
    world->SuperFireEnergy = energy;
    // Config B skips the two-second wait. The event is raised again by each further enemy kill
    // while the conditions hold.
    if (firstMap && !world->UsedSuperFire && world->FirstSuperFireEnergyFullSubLevel >= 0 && menu &&
        menu->state == GameState::Playing &&
        (configB || GameHelper::GameTime() - world->SuperFireEnergyFullTime >= 2.0f))
        GuideManager::Instance().OnGuideEvent(GuideEvent::CanClickSuperFire);
    if (guideChangeCoverOnDead) GuideManager::Instance().OnGuideEvent(GuideEvent::EnemyWarning);
}

void CharacterMotor::spawnHeadShotEffect(const Hit& hit) {
    if (!BattleManager::Current) return;
    // Turns the effect's -Z axis onto the hit normal.
    const glm::quat rotation = Quat::FromToRotation(glm::vec3(0.0f, 0.0f, -1.0f), hit.Normal);
    engine::Node* effect = BattleManager::Current->GameFxSpawner(StaticDatas::HeadShotKillEffectPath, hit.Position, rotation);
    if (!effect) return;
    // Remembered before the head is looked up: without a head node the effect stays in the world
    // at the hit position.
    headShotEffect = effect;
    engine::Node* head = _head.Get();
    if (!head) return;
    engine::Collider* collider = head->GetComponent<engine::Collider>();
    // The hit position may lie off the head, so the effect is moved to the nearest point of the
    // head's collider, or to the head node if it has none.
    const glm::vec3 at = collider ? collider->ClosestPoint(hit.Position) : head->Position();
    // The world rotation is read before the change of parent and set again after it, so the effect
    // keeps facing along the normal while it follows the head.
    const glm::quat world = effect->Rotation();
    effect->SetParent(head, true);
    effect->SetPosition(at);
    effect->SetRotation(world);
}

void CharacterMotor::killRewards(const Hit& hit) {
    // Die has checked actor_ before it calls this, so it is used here without a test; a new caller
    // must do the same.
    game::Actor& actor = *actor_;
    GameWorld* world = GameWorld::Instance;
    const BattleInfluences& influences = GameWorld::CurrentInfluences();
    const EffectInfluenceData& buffs = *influences.BuffProperty;
    const glm::vec3 position = GetNode()->Position();
    // 1.
    if (world) world->PlayerAddExp(actor.Info ? actor.Info->Exp : 0, true);
    EventDispatcher::TriggerEvent(Texts::EventOnKill);
    // 2. A wormhole on the ground below.
    if (buffs.Wormhole && BattleManager::Current) {
        // The line starts 1 above the character, so a floor level with its feet is still crossed,
        // and reaches 10 below. If it meets no ground, the character's own position is used.
        glm::vec3 ground = position;
        engine::RaycastHit below;
        if (engine::Physics::Linecast(position + glm::vec3(0.0f, 1.0f, 0.0f), position - glm::vec3(0.0f, 10.0f, 0.0f),
                                      below, static_cast<uint32_t>(Layers::Get().GroundLayerMasks)))
            ground = below.point;
        engine::Node* prop = BattleManager::Current->GameFxSpawner(StaticDatas::WormholePath,
                                                                   ground + glm::vec3(0.0f, 0.05f, 0.0f),
                                                                   glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (PropWormhole* wormhole = prop ? prop->GetComponent<PropWormhole>() : nullptr)
            wormhole->Init(hit.Attacker.Get());
    }
    // 3. The boom of a kill.
    if ((buffs.Boom || GameHelper::IsFeature(hit, WeaponFeatureType::Boom)) &&
        engine::Random::Value() <= StaticDatas::BoomProb) {
        // A missing weapon record costs just the explosion; the healing below still runs.
        auto found = GameDataManager::WeaponInfoDic.find(StaticDatas::BoomWeaponInfoId);
        if (found == GameDataManager::WeaponInfoDic.end() || !found->second) {
            Log::Warning("Actor {0}: no weapon {1} for the boom of its death; no explosion",
                         actor.Info ? actor.Info->Id : 0, StaticDatas::BoomWeaponInfoId);
        } else {
            const WeaponInfo& boom = *found->second;
            Hit blast;
            blast.Damage = static_cast<float>(boom.GetLevelAttack(true, 0));
            // The blast names the dead character, not its killer, as the attacker.
            blast.Attacker = GetNode();
            GameHelper::DoExplosion(position, boom.ExplodeRadius, boom.ExplodeForce, &boom, &actor, blast);
        }
    }
    // 4 - 6. The player's healing from the kill.
    game::Actor* player = CurrentPlayer();
    game::CharacterHealth* playerHealth = player ? player->CharacterHealth() : nullptr;
    // The experience, the wormhole and the boom above do not need the player's health; all that
    // follows does.
    if (!player || !playerHealth) return;
    if (buffs.LifeSiphon) {
        playerHealth->Heal(static_cast<float>(StaticDatas::LifeSiphonHP));
        SpawnAttachedEffect(StaticDatas::LifeSiphonPath, *player);
    }
    const float recover = influences.EquipProperty->KillRecoverHPFactor;
    if (recover > 0.0f) {
        // A share of the maximum, not of the health lost: 200 with a factor of 0.05 heals 10. It
        // adds to the life siphon, and each of the two spawns its own effect.
        playerHealth->Heal(playerHealth->MaxHealth * recover);
        SpawnAttachedEffect(StaticDatas::LifeSiphonPath, *player);
    }
    const bool key = actor.Info && (actor.Info->IsBoss || actor.Info->IsElite);
    // A fixed amount of health for a boss or an elite, on top of the healing above.
    if (key && influences.TalentProperty->KeyHpRecover >= 1)
        playerHealth->Heal(static_cast<float>(influences.TalentProperty->KeyHpRecover));
}

// The dead body: on the dead layer, and with a ragdoll, the animation stops and the ragdoll takes the hit.
void CharacterMotor::layDownBody(const Hit& hit) {
    setLayerOnBody(Layers::Get().DeadCharacterLayer);
    if (ragdollController) {
        // The animator is stopped before the ragdoll starts, since both would otherwise drive the
        // same bones. Without a ragdoll controller it keeps running.
        if (animator_) animator_->SetEnabled(false);
        ragdollController->DoRagdoll(hit);
    }
}

void CharacterMotor::ForceDead() {
    // A death with no hit behind it: the kill counters, the energy, the kill and head-shot events,
    // the healing and the killer's buffs of Die are all left out. Experience is still given for
    // anyone but the player.
    if (!IsAlive) return;
    enterDeath();
    if (!actor_) return;
    game::Actor& actor = *actor_;
    // 2. The body: an explosion for characters that blow up, the pool, or the dead layer and a ragdoll
    // without a push.
    const bool explodes = actor.Info && actor.Info->ExplodeOnDead;
    if (explodes) {
        BaseGun* gun = Weapon.Gun();
        std::shared_ptr<const game::WeaponInfo> record = gun ? gun->WeaponInfo() : nullptr;
        if (!gun || !record) {
            Log::Warning("Actor {0} explodes on its death but holds no gun with a weapon record; no explosion",
                         actor.Info->Id);
        } else {
            // The owner is set and the data refreshed before Damage is read, so the blast uses the
            // gun's values for this character.
            gun->Character = this;
            gun->RefreshData();
            Hit blast;
            blast.Damage = gun->Damage;
            blast.Attacker = GetNode();
            GameHelper::DoExplosion(gun->GetNode()->Position(), record->ExplodeRadius, record->ExplodeForce,
                                    record.get(), &actor, blast);
        }
    }
    // A character that blows up goes back to the pool even when it had no gun to explode with.
    if (explodes || (actor.Info && actor.Info->DestroyOnDead)) {
        if (BattleManager::Current) BattleManager::Current->GameFxDespawner(GetNode(), 0.0f);
    } else {
        layDownBody(Hit{});
    }
    // 3, 4.
    GameWorld* world = GameWorld::Instance;
    if (!world) return;
    if (!actor.IsPlayer()) world->PlayerAddExp(actor.Info ? actor.Info->Exp : 0, true);
    world->OnActorDied(&actor);
}

// --- resurrection and the hit-reaction state -----------------------------------------------------------

void CharacterMotor::Resurrect() {
    // Allowed for a dead character, with or without a request through InputResurrect; a living one
    // with no request pending is left alone.
    if (IsAlive && !_isResurrecting) return;
    _isResurrecting = false;
    // Fire and aim wishes from before the death are dropped, so the character does not come back
    // shooting.
    _wantsToFire = false;
    _hasFireCondition = false;
    _wantsToAim = false;
    IsAlive = true;
    _postPumpDelay = 0.0f;
    // Takes back the dead layer set by layDownBody. The listeners below are told after this, but
    // before the body moves to its cover point.
    setLayerOnBody(defaultLayer);
    for (ICharacterHealthListener* listener : _healthListeners) listener->OnResurrect();
    // Back at the player's cover point; with no point at the actor's index it stays where it is.
    if (GameWorld::Instance && actor_) {
        const auto& covers = GameWorld::Instance->PlayerCovers;
        const int index = actor_->CurrentCoverIndex;
        if (index >= 0 && index < static_cast<int>(covers.size())) {
            if (engine::Node* point = covers[static_cast<size_t>(index)].Get()) moveBodyTo(point->Position());
        }
    }
    // The body may now stand elsewhere, so the old cover is forgotten and a new search is asked
    // for at once.
    LastCover = nullptr;
    _wantsToImmediatelyUpdatePotentialCover = true;
}

void CharacterMotor::Relive() {
    // Brings the character back directly, without the resurrect animation that InputResurrect
    // triggers.
    Resurrect();
}

void CharacterMotor::InputResurrect() {
    // A second request while one is pending is ignored, so the trigger is set once. The character
    // stays dead until Resurrect runs.
    if (IsAlive || _isResurrecting) return;
    _isResurrecting = true;
    setTrigger(ParamResurrect);
}

void CharacterMotor::InputGetHit() {
    // OnHit sets the animator trigger but not this flag, which it reads to choose between the
    // moving and the standing reaction.
    _isGettingHit = true;
}

void CharacterMotor::CancelGetHit(float wait, bool cancelAnimation) {
    if (!_isGettingHit) return;
    if (cancelAnimation) {
        // The wait is stored only when the animation is cancelled too. NaN or infinity is refused
        // and the old wait stays; an infinite one would not run down, and OnHit would keep giving
        // the IK push.
        if (engine::IsFinite(wait)) _getHitWait = wait;
        setTrigger(ParamCancelGetHit);
    }
    _isGettingHit = false;
}

void CharacterMotor::CancelAndPreventGetHit(float wait, bool cancelAnimation) {
    // Unlike in CancelGetHit, the wait is stored even when no reaction is running: while it is
    // above 0, OnHit answers hits with the IK push instead of the animation.
    if (engine::IsFinite(wait)) _getHitWait = wait;
    if (_isGettingHit && cancelAnimation) setTrigger(ParamCancelGetHit);
    _isGettingHit = false;
}

}  // namespace game
