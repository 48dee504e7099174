/*
 * Turns surplus experience into battle levels, one level per update event, and starts a delayed
 * reward check. The totals live in the battle world, which this component changes directly.
 * Listening begins in Awake and must end in OnDestroy with the same method.
 */
#include "game/hud/ExpHandler.h"

#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/data/StaticDatas.h"
#include "game/world/GameWorld.h"

namespace game {

void ExpHandler::Awake() {
    EventDispatcher::AddEventListener(Texts::EventUpdateExp, this, &ExpHandler::UpdateExp);
}

void ExpHandler::OnDestroy() {
    EventDispatcher::RemoveEventListener(Texts::EventUpdateExp, this, &ExpHandler::UpdateExp);
}

void ExpHandler::Init() {
    isShowing = false;
}

void ExpHandler::UpdateExp() {
    GameWorld* world = GameWorld::Instance;
    if (!world) return;
    if (world->ExpLevel > 0 || world->SurplusExp > 0) {
        startShowTime = GameHelper::GameTime();
        isShowing = true;
    }
    int barLevel = 0;
    if (world->ExpLevel < StaticDatas::BattleLevelMax) {
        const int need = StaticDatas::GetBattleLevelExp(world->ExpLevel);
        if (world->SurplusExp >= need) {
            // Paid before ExpLevelUp, whose event re-enters this method: with 250 gathered and a
            // need of 100, the nested call must see 150.
            world->SurplusExp -= need;
            // The experience toward this level is reported with it once; a further level taken by the
            // event the level-up raises has gathered nothing of its own.
            const int gathered = world->SceneLevelExp;
            world->SceneLevelExp = 0;
            world->ExpLevelUp(gathered);
        }
        // The level is read again because ExpLevelUp and its nested events may have raised it to
        // the maximum.
        if (world->ExpLevel < StaticDatas::BattleLevelMax) {
            barLevel = world->ExpLevel;
        } else {
            // At the maximum the surplus is pinned to the last level's full cost, so the bar reads
            // as full.
            world->SurplusExp = StaticDatas::GetBattleLevelExp(world->ExpLevel - 1);
            barLevel = world->ExpLevel - 1;
        }
    } else {
        world->SurplusExp = StaticDatas::GetBattleLevelExp(world->ExpLevel - 1);
        barLevel = world->ExpLevel - 1;
    }
    currentMaxExp = StaticDatas::GetBattleLevelExp(barLevel);
}

void ExpHandler::Update() {
    if (!isShowing || GameHelper::GameTime() - startShowTime < showDuration) return;
    isShowing = false;
    if (GameWorld* world = GameWorld::Instance) world->CheckRewardLevel();
}

}  // namespace game
