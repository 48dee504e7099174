// The battle world's zone chain, the loading of a zone's points and covers, the zone changes and the
// point and cover queries.

#include <algorithm>
#include <charconv>
#include <glm/geometric.hpp>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Quat.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/scene/RoutineWaits.h"
#include "game/actors/Actor.h"
#include "game/actors/CharacterMotor.h"
#include "game/actors/ThirdPersonCamera.h"
#include "game/ai/AIMovement.h"
#include "game/ai/Cover.h"
#include "game/combat/ActorBuffManager.h"
#include "game/combat/Hit.h"
#include "game/combat/PropBase.h"
#include "game/core/EventDispatcher.h"
#include "game/core/MathUtils.h"
#include "game/core/Texts.h"
#include "game/data/BigMapInfo.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/profile/BattleSnapshot.h"
#include "game/menu/GameMenu.h"
#include "game/world/BossShowHandler.h"
#include "game/world/BossShowHideGameObjects.h"
#include "game/world/CameraSwitcher.h"
#include "game/world/EnemySpawner.h"
#include "game/world/GameWorld.h"
#include "game/world/ScenePointHandler.h"
#include "game/world/ZoneTemplateInfo.h"

namespace game {
namespace {

// Builds the chain of areas and zones for a battle and moves the player along it. GetTemplateInfos
// must run first, since it fills the tables the rest reads. ZoneComplete then restarts the present
// zone or goes through NextZone to a routine that loads the new zone with InitPoints, places the
// player and starts the next wave. A small-boss wave can divert this path into a replacement area
// and back again. StartZone, CurrentAreaIndex and CurrentTemplateInfos say where the battle
// stands, and the queries at the end answer from what InitPoints loaded last.
constexpr const char* kPlayerSpawnPoint = "100";
// Marks the cover point where the player begins: InitPoints, ZoneEntryAnchor and FirstCoverIndex
// all look for it by name.
constexpr const char* kPlayerSpawnCover = "101";

/// The area name of a zone: its `AFName` up to the first "_".
std::string AreaOf(const std::string& afName) {
    // "A1_2" gives "A1". A name without "_" comes back whole, because substr cuts the npos length
    // to the end of the text.
    return afName.substr(0, afName.find('_'));
}

std::string MapName(const BigMapInfo* map) {
    if (!map) return "(no map)";
    return std::to_string(map->Id) + " (" + map->SceneAnchorPath + ")";
}

/// A point's name as a decimal number; none for a name that is not one.
std::optional<int> NumberOf(const std::string& name) {
    int value = 0;
    const char* end = name.data() + name.size();
    auto [stop, error] = std::from_chars(name.data(), end, value);
    // The whole name must be used up, so "12a" gives none, as do an empty name and a number too
    // large for int. Leading zeros are dropped: "007" gives 7.
    if (name.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

bool StartsWith(const std::string& text, char c) {
    return !text.empty() && text[0] == c;
}

// Called on the way into each zone, restarted, next or replaced, so one wave's sums do not run
// into the next.
void ClearWaveCaches() {
    GameMenu* menu = GameMenu::Instance;
    if (!menu) return;
    menu->WaveCacheCoin = 0;
    menu->WaveCacheDiamond = 0;
    menu->WaveCacheExp = 0;
    menu->WaveCacheExtraCoin = 0;
    menu->WaveCacheExtraDiamond = 0;
}

// Counts from 0, and is 0 without a menu; the small-boss check adds 1 to compare it with the
// listed waves.
int CurrentSubLevel() {
    return GameMenu::Instance ? GameMenu::Instance->CurrentSubLevel : 0;
}

/// The zone at index, none when the index is outside the list.
std::shared_ptr<ZoneTemplateInfo> ZoneAt(const ZoneList& zones, int index) {
    // The sign is tested before the cast, as a negative index would turn into a huge size_t.
    if (index < 0 || index >= static_cast<int>(zones.size())) return nullptr;
    return zones[static_cast<size_t>(index)];
}

/// The spawn-point head of an enemy point's name: "21" to "24" for 4 characters, "5" for 3; "" otherwise.
std::string SpawnHead(const std::string& name) {
    // For example "2304" gives "23" and "512" gives "5", while "2501" gives "" because its second
    // digit is outside 1 to 4.
    if (name.size() == 4 && name[0] == '2' && name[1] >= '1' && name[1] <= '4') return name.substr(0, 2);
    if (name.size() == 3 && name[0] == '5') return "5";
    return "";
}

}  // namespace

// ------------------------------------------------------------------------------------------------
// The zone chain
// ------------------------------------------------------------------------------------------------

bool GameWorld::GetTemplateInfos(const std::vector<ZoneLinkInfo>* preLinkNames) {
    // Everything is emptied first, so each false result leaves an empty chain rather than the
    // previous battle's. With saved links the chain is rebuilt from them in their order; without
    // links, or when none of them fits, a new one is drawn.
    TransportPlayerZoneIndex.clear();
    OriginTemplateInfosDic.clear();
    allTemplateInfosDic.clear();
    // The boss areas are nodes of this battle's anchors: entries of an earlier scene would point at
    // destroyed nodes.
    BossTemplateInfosDic.clear();
    zoneTemplateInfos.clear();
    zoneNames.clear();
    AreaConnectionDicClone.clear();

    const game::BigMapInfo* map = BigMapInfo.get();
    if (!map) {
        engine::Log::Error("GetTemplateInfos: no map is set; no zone chain");
        return false;
    }
    const auto& connections = GameDataManager::AreaConnectionDic;
    if (!connections || !connections->contains(map->ConnectionId)) {
        engine::Log::Error(
            "GetTemplateInfos: map {} names connection {}, which Datas/AreaConnection lacks; no zone chain",
            MapName(map), map->ConnectionId);
        return false;
    }
    // This is a working copy: building a new chain takes entries out of it, while the shared table
    // stays whole for the connection test in InitNextZone.
    AreaConnectionDicClone = connections->at(map->ConnectionId);
    // The menu's map wins over the world's own for the number of waves, and the world's map is
    // used when the menu has none.
    const game::BigMapInfo* menuMap = GameMenu::Instance && GameMenu::Instance->CurrentBigMapInfo
                                          ? GameMenu::Instance->CurrentBigMapInfo.get()
                                          : map;
    const int layers = menuMap->SubLayerCount;

    engine::Node* anchors = AnchorInfo.Get();
    ScenePointHandler* handler = anchors ? anchors->GetComponent<ScenePointHandler>() : nullptr;
    if (!handler) {
        engine::Log::Error(
            "GetTemplateInfos: the anchors of map {} carry no ScenePointHandler; no zone chain",
            MapName(map));
        return false;
    }
    if (!handler->Problem().empty()) {
        engine::Log::Error("GetTemplateInfos: the anchors of map {} are broken ({}); no zone chain",
                           MapName(map), handler->Problem());
        return false;
    }
    const AnchorPointData& datas = handler->Datas;
    // Names and lists are matched by position, so the shorter of the two sets the end.
    for (size_t i = 0; i < datas.Names.size() && i < datas.InfoLists.size(); ++i) {
        if (!datas.InfoLists[i]) continue;
        // Two tables are filled alike. This one is used up as areas join the chain, so no area
        // comes twice; OriginTemplateInfosDic keeps them all for InitPoints and the small-boss
        // search.
        allTemplateInfosDic[datas.Names[i]] = datas.InfoLists[i]->Infos;
        OriginTemplateInfosDic[datas.Names[i]] = datas.InfoLists[i]->Infos;
    }
    const AnchorPointData& bosses = handler->BossDatas;
    for (size_t i = 0; i < bosses.Names.size() && i < bosses.InfoLists.size(); ++i)
        if (bosses.InfoLists[i]) BossTemplateInfosDic[bosses.Names[i]] = bosses.InfoLists[i]->Infos;

    if (preLinkNames) {
        for (const ZoneLinkInfo& link : *preLinkNames) {
            auto entry = allTemplateInfosDic.find(link.AFName);
            // An area that the scene lacks, or that an earlier link already took, is passed over.
            if (entry == allTemplateInfosDic.end()) continue;
            ZoneList area = std::move(entry->second);
            allTemplateInfosDic.erase(link.AFName);
            // A zone the scene no longer has is left out rather than kept as an empty slot.
            ZoneList zones;
            for (const std::string& name : link.Zones) {
                auto found = std::find_if(area.begin(), area.end(),
                                          [&](const auto& zone) { return zone && zone->AFName == name; });
                if (found != area.end()) zones.push_back(*found);
            }
            if (zones.empty()) continue;
            // An area entered without a connection from the one before shows the area change.
            if (!zoneNames.empty()) {
                // The comparison is with the last area actually kept, not the last one saved. The
                // number stored is the index this area is about to get: with two areas in the
                // chain it is 2. If the previous area has no connection entry at all, nothing is
                // marked.
                auto from = AreaConnectionDicClone.find(zoneNames.back());
                if (from != AreaConnectionDicClone.end() &&
                    std::find(from->second.begin(), from->second.end(), link.AFName) == from->second.end())
                    TransportPlayerZoneIndex.push_back(static_cast<int>(zoneNames.size()));
            }
            zoneTemplateInfos.push_back(std::move(zones));
            zoneNames.push_back(link.AFName);
        }
        if (!zoneTemplateInfos.empty()) return true;
        engine::Log::Error(
            "GetTemplateInfos: the saved zone chain names no zone of map {}; a new chain is built",
            MapName(map));
        // The failed attempt may have taken areas out of allTemplateInfosDic, so it is refilled
        // from the untouched table before drawing. The chain lists are still empty here, because
        // they grow together and the first one is empty.
        TransportPlayerZoneIndex.clear();
        allTemplateInfosDic.clear();
        for (const auto& [name, zones] : OriginTemplateInfosDic) allTemplateInfosDic[name] = zones;
    }

    // The first area is the map's fixed start if it has one, then the assigned pair joined into
    // one name, and otherwise a random draw.
    std::string key;
    if (!map->AssignStartArea.empty())
        key = map->AssignStartArea;
    else if (AssignFirstArea)
        key = AssignAreaA + AssignAreaF;
    else
        key = GetRandomKeyFromAllTemplateInfosDic();
    // Without this check the loop below would not run and the method would return true with an
    // empty chain.
    if (layers <= 0) {
        engine::Log::Error("GetTemplateInfos: map {} has no waves; no zone chain", MapName(map));
        return false;
    }
    int total = 0;
    // Each zone stands for one wave, so areas are added until their zones cover the wave count.
    // One area joins on each pass, which keeps i equal to the index of the area being added.
    for (int i = 0; total < layers; ++i) {
        auto entry = allTemplateInfosDic.find(key);
        // Reached when the area has no zones, or when the last area offered no unused neighbour
        // and the key still names a used one. A random unused area takes over.
        if (entry == allTemplateInfosDic.end() || entry->second.empty()) {
            allTemplateInfosDic.erase(key);
            key = GetRandomKeyFromAllTemplateInfosDic();
            entry = allTemplateInfosDic.find(key);
            // An empty key means no drawable area is left before the waves are covered. A partial
            // chain would run out in mid-battle, so it is discarded.
            if (key.empty() || entry == allTemplateInfosDic.end()) {
                engine::Log::Error(
                    "GetTemplateInfos: the anchors of map {} hold {} zones for {} waves; no zone chain",
                    MapName(map), total, layers);
                zoneTemplateInfos.clear();
                zoneNames.clear();
                TransportPlayerZoneIndex.clear();
                return false;
            }
            // A drawn area is not joined to the one before it, so the player is transported there
            // instead of running. InitNextZone looks for this index.
            TransportPlayerZoneIndex.push_back(i);
        }
        ZoneList zones = entry->second;
        allTemplateInfosDic.erase(key);
        total += static_cast<int>(zones.size());
        // The last area gives up its surplus zones from the end. For 5 waves and areas of 3 and 4
        // zones the total is 7, so the second area keeps 4 - 2 = 2.
        if (total > layers) zones.resize(zones.size() - static_cast<size_t>(total - layers));
        zoneTemplateInfos.push_back(std::move(zones));
        zoneNames.push_back(key);

        auto next = AreaConnectionDicClone.find(key);
        if (next != AreaConnectionDicClone.end()) {
            // The list can be moved out because this area has left allTemplateInfosDic and cannot
            // be visited again.
            std::vector<std::string> candidates = std::move(next->second);
            AreaConnectionDicClone.erase(key);
            // Neighbours already in the chain, or absent from the scene, are dropped, so the
            // choice falls on an unused area.
            std::erase_if(candidates,
                          [&](const std::string& name) { return !allTemplateInfosDic.contains(name); });
            // With no neighbour left the key keeps its old value, which the next pass no longer
            // finds, and that leads to the random draw.
            if (!candidates.empty())
                key = candidates[static_cast<size_t>(
                    engine::Random::Range(0, static_cast<int>(candidates.size())))];
        }
    }
    return true;
}

// Gives the name of a random unused area, or "" when none is left. Names starting with "B" are
// kept out of the draw; they can still come in as a start area, a connection or a saved link.
std::string GameWorld::GetRandomKeyFromAllTemplateInfosDic() {
    // The range is the number of areas that may be drawn, so every unused normal area has its chance.
    int count = 0;
    for (const auto& [name, zones] : allTemplateInfosDic)
        if (!StartsWith(name, 'B')) ++count;
    if (count == 0) return "";
    int n = engine::Random::Range(0, count);
    // Counts down over the same names as the first loop, skipping the same ones: with 3 drawable
    // areas and n = 1, the second of them is returned. The two filters must stay alike.
    for (const auto& [name, zones] : allTemplateInfosDic) {
        if (StartsWith(name, 'B')) continue;
        if (n-- == 0) return name;
    }
    return "";
}

// ------------------------------------------------------------------------------------------------
// Loading a zone
// ------------------------------------------------------------------------------------------------

void GameWorld::InitPoints(const std::shared_ptr<ZoneTemplateInfo>& levelInfo, bool activeCovers,
                           bool isBoss) {
    // Makes one zone the current one. The cover dictionary is built over the whole area, while the
    // points, anchors and spawn tables further down come from this zone alone. The covers go
    // first, because matching moves the cover points, and the target position is read from a moved
    // point.
    engine::Log::Debug("InitPoints:{}", activeCovers ? "True" : "False");
    // Set before the null check, so a null zone clears the current one but leaves the points of
    // the zone before in place.
    CurrentTemplateInfo = levelInfo;
    if (!levelInfo) return;
    if (isBoss) {
        if (game::BossShowHideGameObjects* show = BossShowHideGameObjects.Get()) show->Show();
    }
    // The handles refer to the same nodes that are moved below, so this list shows the corrected
    // positions without being filled again.
    PlayerCovers = levelInfo->CoverPoints;
    PlayerCoversDict.clear();
    PlayerViewers = levelInfo->ViewerPoints.value_or(std::vector<engine::Handle<engine::Node>>{});
    CurrentAreaName = levelInfo->AFName;
    const std::string area = AreaOf(levelInfo->AFName);

    // The cover dictionary spans the area, so the player may switch to any of its covers.
    ZoneList zones;
    if (isBoss) {
        zones = CurrentBossTemplateInfos;
    } else if (auto found = OriginTemplateInfosDic.find(area); found != OriginTemplateInfosDic.end()) {
        zones = found->second;
    }
    // An area missing from the table still gets a working dictionary from the zone itself.
    if (zones.empty()) zones.push_back(levelInfo);
    for (const auto& z : zones) {
        if (!z) continue;
        // DeactiveLastLevel switches covers off when a zone is left; this turns the area's covers
        // on again. Moving between zones of one area on foot passes false and leaves them as they
        // are.
        if (activeCovers) {
            for (const auto& cover : z->Covers)
                if (Cover* c = cover.Get()) c->GetNode()->SetActive(true);
        }
        for (const auto& point : z->CoverPoints) {
            engine::Node* t = point.Get();
            if (!t) continue;
            for (const auto& cover : z->Covers) {
                Cover* c = cover.Get();
                if (!c) continue;
                // The point is moved to the exact standing place and tied to the first cover that
                // accepts it. The key is the node's id and not its index, so points from all zones
                // of the area fit into one dictionary.
                if (auto at = CoverStandPoint(*c, t->Position())) {
                    t->SetPosition(*at);
                    PlayerCoversDict[t->InstanceId()] = c;
                    break;
                }
            }
        }
        EnemyCovers.clear();
        for (const auto& cover : z->Covers) {
            Cover* c = cover.Get();
            if (!c) continue;
            // A cover tied to a player point is withheld from the enemies' list, which
            // GetFreeCover offers to other actors.
            const bool taken = std::any_of(PlayerCoversDict.begin(), PlayerCoversDict.end(),
                                           [&](const auto& entry) { return entry.second.Get() == c; });
            if (!taken) EnemyCovers.emplace_back(c);
        }
    }

    NextAreaTargetCover.Reset();
    NextAreaTargetUsed = false;
    engine::Node* target = nullptr;
    for (const auto& point : PlayerCovers) {
        if (point.Get() && point->Name() == kPlayerSpawnCover) {
            target = point.Get();
            break;
        }
    }
    // Without a point named "101" the first one in the list serves. If there is no usable point at
    // all, NextAreaTargetPos keeps its former value.
    if (!target && !PlayerCovers.empty()) target = PlayerCovers.front().Get();
    if (target) {
        // A "101" that matched no cover leaves no target cover; the position still opens the wave.
        auto found = PlayerCoversDict.find(target->InstanceId());
        if (found != PlayerCoversDict.end()) NextAreaTargetCover = found->second;
        NextAreaTargetPos = target->Position();
    }

    // These tables describe a single zone, so what the last zone left is removed before the new
    // points go in.
    Anchors.clear();
    EnemySpawnPointsDic.clear();
    RandomEnemySpawnPointIndexsDic.clear();
    EnemyPatrolPoints.clear();
    EnemyTeleportPoints.clear();
    EnemySummonPoints.clear();
    BossPatrolPoints.clear();
    BossPatrolGroupPoints.clear();

    // Files a point under its name for GetAnchorById. Empty handles are skipped, and a later point
    // with the same name replaces the earlier one.
    auto anchor = [this](const engine::Handle<engine::Node>& node) {
        if (node.Get()) Anchors[node->Name()] = node;
    };
    anchor(levelInfo->SpawnPoint);
    anchor(levelInfo->ExitPoint);
    for (const auto& point : levelInfo->CoverPoints) anchor(point);
    anchor(levelInfo->BarracksPoint);
    for (const auto& point : levelInfo->PresetPoints) anchor(point);
    // Assigned even when empty, so a zone without these points does not inherit those of the one
    // before.
    BossChestPoint = levelInfo->BossChestPoint;
    SupportDroneSpawnPoint = levelInfo->SupportDroneSpawnPoint;
    SupportDroneStopPoint = levelInfo->SupportDroneStopPoint;
    anchor(BossChestPoint);
    anchor(SupportDroneSpawnPoint);
    anchor(SupportDroneStopPoint);

    PresetPointDic.clear();
    PresetAndBarracksPointDic.clear();
    PatrolPoints.clear();
    // The entry exists even in a zone without preset points, so a lookup of "8" finds an empty
    // list.
    EnemySpawnPointsDic["8"] = {};
    for (const auto& preset : levelInfo->PresetPoints) {
        engine::Node* q = preset.Get();
        if (!q) continue;
        // A preset whose name is not a number gets no dictionary entry or patrol, but it still
        // joins the "8" spawn points below.
        if (const std::optional<int> id = NumberOf(q->Name())) {
            PresetPointDic[*id] = preset;
            PresetAndBarracksPointDic[*id] = preset;
            for (const auto& patrol : levelInfo->PatrolPoints) {
                if (!patrol.Get()) continue;
                const std::string& name = patrol->Name();
                // Patrol points belong to a preset by name: four characters that begin with the
                // preset's. For a preset "601", the points "6011" and "6012" go under 601, in list
                // order.
                if (name.size() == 4 && name.compare(0, q->Name().size(), q->Name()) == 0)
                    PatrolPoints[*id].push_back(patrol);
            }
        }
        EnemySpawnPointsDic["8"].push_back(preset);
    }
    BarracksPoint = levelInfo->BarracksPoint;
    if (BarracksPoint.Get()) {
        // Written after the presets, so a barracks point with the same number takes the place of a
        // preset in the combined dictionary.
        if (const std::optional<int> id = NumberOf(BarracksPoint->Name()))
            PresetAndBarracksPointDic[*id] = BarracksPoint;
    }

    OrderedMap<int, std::vector<engine::Handle<engine::Node>>> groups;
    for (const auto& point : levelInfo->EnemyPoints) {
        engine::Node* e = point.Get();
        if (!e) continue;
        // Length and leading digits decide the use: "305" is a patrol point, "3051" a teleport
        // point, "4012" a boss patrol point, "4312" belongs to boss group 3, and "2105" is a spawn
        // point under "21". A name that fits none of these is still reachable as an anchor.
        const std::string& s = e->Name();
        Anchors[s] = point;
        if (s.size() == 3 && s[0] == '3') {
            EnemyPatrolPoints.push_back(point);
        } else if (s.size() == 4 && s[0] == '3') {
            EnemyTeleportPoints.push_back(point);
        } else if (s.size() == 4 && s[0] == '4' && s[1] == '0') {
            BossPatrolPoints.push_back(point);
        } else if (s.size() == 4 && s[0] == '4' && s[1] >= '1' && s[1] <= '9') {
            groups[s[1] - '0'].push_back(point);
        } else if (std::string head = SpawnHead(s); !head.empty()) {
            EnemySpawnPointsDic[head].push_back(point);
            // Each point with a spawn head serves for summoning as well, whatever its head.
            EnemySummonPoints.push_back(point);
        }
    }
    // Going from 1 to 9 puts the groups in digit order, whatever order the points came in. Missing
    // digits leave no gap: groups 1 and 3 end up at positions 0 and 1.
    for (int n = 1; n <= 9; ++n)
        if (auto group = groups.find(n); group != groups.end())
            BossPatrolGroupPoints.push_back(group->second);

    const game::BigMapInfo* map = BigMapInfo.get();
    if (map && GameDataManager::AreaUnits) {
        auto units = GameDataManager::AreaUnits->find(map->UnitsId);
        if (units != GameDataManager::AreaUnits->end()) {
            // The units are looked up by the zone's full name, not by its area, so each zone
            // brings its own obstacles.
            auto list = units->second.find(levelInfo->AFName);
            if (list != units->second.end() && !list->second.empty()) {
                std::vector<UnitInfo> unitInfos;
                unitInfos.reserve(list->second.size());
                for (const auto& unit : list->second)
                    if (unit) unitInfos.push_back(*unit);
                LoadObstacles(unitInfos);
            }
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Zone changes
// ------------------------------------------------------------------------------------------------

void GameWorld::ZoneComplete(bool nextIsBoss, bool changeArea) {
    // Closes a finished wave. Buffs fire first, then forced targets, props and grenades are
    // removed, and after that the battle either restarts the present zone or leaves it. The run to
    // an exit is not awaited here: NextZone follows from its callback.
    if (Actor* player = CurrentPlayer.Get(); player && player->ActorBuffManager)
        player->ActorBuffManager->TriggerBuff(BuffTriggerEvent::OnWaveClear, {}, player->GetNode(), Hit{},
                                              false);

    // Each death and each despawn takes its entry off the list: walk copies so every one is reached once.
    const std::vector<ComponentHandle<Actor>> targets = EnemyForceTargets;
    for (const auto& target : targets)
        if (Actor* actor = target.Get()) actor->Die();
    EnemyForceTargets.clear();
    const std::vector<ComponentHandle<PropBase>> props = DespawnOnWaveClearProps;
    for (const auto& prop : props)
        if (PropBase* p = prop.Get()) p->ForceDespawn();
    DespawnOnWaveClearProps.clear();
    DestroyFlyingGrenades();

    if (nextIsBoss) {
        if (game::BossShowHideGameObjects* show = BossShowHideGameObjects.Get()) show->Hide();
        if (game::BossShowHandler* boss = BossShowHandler.Get()) {
            // Set only if there is a handler to show the boss.
            IsBossShowing = true;
            boss->Init();
            boss->GetNode()->SetActive(true);
        }
    } else if (!changeArea) {
        // Neither a boss nor a new zone: the player stays put, so covers and obstacles are kept
        // and just the next wave is prepared.
        StartRoutine(RestartZone());
        return;
    }

    // Read before NextZone moves StartZone on, since InitNextZone later needs the zone that was
    // left to test the connection. In the replacement area the loaded zone is the first one, while
    // StartZone still counts in the normal area.
    LastTemplateInfo = ZoneAt(CurrentTemplateInfos, IsInReplacedSmallBossArea ? 0 : StartZone);
    DeactiveLastLevel(LastTemplateInfo, false);

    engine::Node* exit = LastTemplateInfo ? LastTemplateInfo->ExitPoint.Get() : nullptr;
    Actor* player = CurrentPlayer.Get();
    if (nextIsBoss) {
        NextZone(false, true);
    } else if (exit && player) {
        // The callback says whether the exit is an elevator and whether a boss follows, and both
        // go straight to NextZone. Without an exit or a player there is nobody to run, so the zone
        // changes at once.
        player->OnRunToExitPoint(exit->Position(), [this](bool elevatorTransport, bool boss) {
            NextZone(elevatorTransport, boss);
        });
        if (ThirdPersonCamera* camera = CurrentCamera.Get()) camera->HorizontalTarget = exit->EulerAngles().y;
    } else {
        NextZone(false, false);
    }

    for (auto& obstacle : AreaObstacles)
        if (engine::Node* node = obstacle.Get()) engine::Object::Destroy(node);
    AreaObstacles.clear();
}

// Moves the position on by one zone and starts its routine. With areas of 3 and 2 zones, StartZone
// goes 0, 1, 2, then the area index rises and StartZone begins at 0 again. A boss leaves both
// counters alone, because its zones come from a separate table.
void GameWorld::NextZone(bool elevatorTransport, bool nextIsBoss) {
    engine::Log::Debug("NextZone:{}", CurrentAreaIndex);
    ClearWaveCaches();
    if (nextIsBoss) {
        StartRoutine(InitNextZone(true, elevatorTransport, true));
        return;
    }
    StartZone += 1;
    if (StartZone < static_cast<int>(CurrentTemplateInfos.size())) {
        StartRoutine(InitNextZone(false, elevatorTransport, false));
        return;
    }
    StartZone = 0;
    CurrentAreaIndex += 1;
    if (CurrentAreaIndex >= static_cast<int>(zoneTemplateInfos.size())) {
        // The chain is done: the battle stays in its last area.
        CurrentAreaIndex = std::max(0, static_cast<int>(zoneTemplateInfos.size()) - 1);
        return;
    }
    CurrentTemplateInfos = zoneTemplateInfos[static_cast<size_t>(CurrentAreaIndex)];
    // A new area passes true for clearArea, which turns on its covers and has InitNextZone decide
    // whether the player must be transported.
    StartRoutine(InitNextZone(true, elevatorTransport, false));
}

// Picks where the player enters, in falling preference: the spawn point, the cover point "100",
// then "101", then the first cover point that still exists. Null means the zone has none of these.
engine::Node* GameWorld::ZoneEntryAnchor(const ZoneTemplateInfo& levelInfo) {
    if (engine::Node* spawn = levelInfo.SpawnPoint.Get()) return spawn;
    // The names form the outer loop, so a "100" anywhere in the list wins over a "101" that stands
    // before it.
    for (const char* name : {kPlayerSpawnPoint, kPlayerSpawnCover}) {
        for (const auto& point : levelInfo.CoverPoints)
            if (point.Get() && point->Name() == name) return point.Get();
    }
    for (const auto& point : levelInfo.CoverPoints)
        if (point.Get()) return point.Get();
    return nullptr;
}

// The index counts in PlayerCovers, so InitPoints must have loaded the zone already. It is 0 when
// there is no "101", even for an empty list.
int GameWorld::FirstCoverIndex() const {
    int index = 0;
    for (size_t i = 0; i < PlayerCovers.size(); ++i)
        if (PlayerCovers[i].Get() && PlayerCovers[i]->Name() == kPlayerSpawnCover)
            index = static_cast<int>(i);
    return index;
}

namespace {

/// Places the player at the zone's entry: its movement stopped, the camera on it, and the motor told
/// where it left cover.
void PlacePlayer(GameWorld& world, bool first) {
    Actor* player = world.CurrentPlayer.Get();
    if (!player) return;
    if (first) {
        if (AIMovement* movement = player->Movement.Get()) movement->ToStopMoving();
    }
    player->GetNode()->SetPosition(world.PlayerDeadPos);
    // The second call just sets the position once more after a short wait; the movement, the
    // camera and the motor were dealt with by the first.
    if (!first) return;
    CharacterMotor* motor = player->Motor();
    if (ThirdPersonCamera* camera = world.CurrentCamera.Get()) camera->Target = motor;
    if (motor) motor->CoverLeavePosition = world.PlayerDeadPos;
}

/// Sets the zone's entry anchor and the camera viewer of that name, and logs the zone.
void EnterZone(GameWorld& world, const ZoneTemplateInfo& levelInfo, engine::Node* anchor) {
    world.PlayerSpawnAnchor = anchor;
    // PlacePlayer and SpawnPlayer both read PlayerDeadPos, so this has to run before the player is
    // placed. Without an anchor the old position stays.
    if (anchor) world.PlayerDeadPos = anchor->Position();
    if (ThirdPersonCamera* camera = world.CurrentCamera.Get()) {
        // Cleared first, so a zone without a viewer of the anchor's name does not keep the last
        // zone's.
        camera->Viewer = engine::Handle<engine::Node>();
        if (anchor && levelInfo.ViewerPoints) {
            for (const auto& viewer : *levelInfo.ViewerPoints) {
                if (viewer.Get() && viewer->Name() == anchor->Name()) {
                    camera->Viewer = viewer;
                    break;
                }
            }
        }
    }
    engine::Log::Debug("Init Next Zone:{}", levelInfo.AFName);
}

/// A small-boss wave that needs the replacement area goes there, and the wave after it comes back; true
/// when either started, and the zone change in hand ends.
bool TakeSmallBossDetour(GameWorld& world) {
    // Both branches start a routine that ends by spawning the wave. The caller must therefore stop
    // on true, or two routines would place the player and spawn waves side by side.
    if (world.CheckReplaceSmallBossLevelInfo()) {
        world.DoReplaceSmallBossLevelInfo();
        return true;
    }
    if (world.IsInReplacedSmallBossArea) {
        world.TransportBackFromSmallBossArea();
        return true;
    }
    return false;
}

}  // namespace

// Loads the zone the counters point at, transports the player if needed and then starts the wave.
// clearArea marks a new area or a boss; without it and without an elevator the zone is loaded with
// its covers left as they are and the player is not moved. A boss skips the small-boss detour.
engine::Routine GameWorld::InitNextZone(bool clearArea, bool isElevator, bool nextIsBoss) {
    if (!nextIsBoss) {
        if (TakeSmallBossDetour(*this)) co_return;
    }
    std::shared_ptr<ZoneTemplateInfo> levelInfo;
    if (nextIsBoss) {
        const std::string bossArea = enemySpawner.Get() ? enemySpawner->BossAreaName : std::string();
        if (auto found = BossTemplateInfosDic.find(bossArea); found != BossTemplateInfosDic.end())
            CurrentBossTemplateInfos = found->second;
        levelInfo = ZoneAt(CurrentBossTemplateInfos, 0);
    } else {
        levelInfo = ZoneAt(CurrentTemplateInfos, StartZone);
    }
    if (!levelInfo) {
        engine::Log::Error("InitNextZone: no zone at area {} zone {}", CurrentAreaIndex, StartZone);
        co_return;
    }
    // Held as a handle: the anchors may go while the routine waits.
    const engine::Handle<engine::Node> anchor = ZoneEntryAnchor(*levelInfo);
    EnterZone(*this, *levelInfo, anchor.Get());

    bool transport = false;
    if (clearArea || isElevator) {
        InitPoints(levelInfo, true, nextIsBoss);
        if (clearArea) co_await engine::WaitSeconds(0.5f);
        const std::string last = LastTemplateInfo ? AreaOf(LastTemplateInfo->AFName) : std::string();
        const std::string next = AreaOf(levelInfo->AFName);
        // Read from the shared table and not from AreaConnectionDicClone, whose entries are
        // removed while a chain is drawn.
        const std::vector<std::string>* connected = nullptr;
        if (BigMapInfo && GameDataManager::AreaConnectionDic) {
            auto map = GameDataManager::AreaConnectionDic->find(BigMapInfo->ConnectionId);
            if (map != GameDataManager::AreaConnectionDic->end()) {
                auto from = map->second.find(last);
                if (from != map->second.end()) connected = &from->second;
            }
        }
        // No entry for the area that was left counts as unconnected too, but this matters just for
        // a boss. Normal areas rely on the indexes marked when the chain was built.
        const bool unconnected =
            !connected || std::find(connected->begin(), connected->end(), next) == connected->end();
        transport = std::find(TransportPlayerZoneIndex.begin(), TransportPlayerZoneIndex.end(),
                              CurrentAreaIndex) != TransportPlayerZoneIndex.end() ||
                    isElevator || (nextIsBoss && unconnected);
    } else {
        InitPoints(levelInfo, false, nextIsBoss);
    }

    if (transport) {
        // The event goes out shortly before the player is moved, and the waits around the two
        // placements keep the jump apart from what comes before and after.
        EventDispatcher::TriggerEvent(Texts::EventOnChangeBattleArea);
        co_await engine::WaitSeconds(0.15f);
        PlacePlayer(*this, true);
        co_await engine::WaitSeconds(0.1f);
        PlacePlayer(*this, false);
        if (isElevator) {
            // Looked up again after each wait, since the player, the camera or the anchor may have
            // gone in the meantime.
            if (Actor* player = CurrentPlayer.Get(); player && anchor.Get())
                player->GetNode()->SetRotation(
                    engine::Quat::LookRotation(anchor->Forward(), glm::vec3(0, 1, 0)));
            if (ThirdPersonCamera* camera = CurrentCamera.Get(); camera && anchor.Get()) {
                // The current and the target angle are set together, so the camera faces the exit
                // direction at once instead of turning towards it.
                camera->Horizontal = anchor->EulerAngles().y;
                camera->HorizontalTarget = anchor->EulerAngles().y;
            }
            co_await engine::WaitSeconds(0.5f);
            if (Actor* player = CurrentPlayer.Get()) player->IsRunToExitPoint = false;
        }
    }
    engine::Log::Debug("zone completed changed");
    co_await engine::WaitSeconds(0.1f);

    // Cleared before the wave starts, so that the new wave does not begin in a zone already marked
    // complete.
    IsZoneCompleted = false;
    if (Actor* player = CurrentPlayer.Get()) player->OnSwitchCover(FirstCoverIndex(), true);
    OnNextWaveSpawn(false);
    co_await engine::WaitFrame();
}

// Prepares the next wave in the same zone. Nothing is loaded or moved; the cover the player holds
// now becomes the target for the wave. A small-boss detour takes precedence, as it does for a
// change of zone.
engine::Routine GameWorld::RestartZone() {
    if (TakeSmallBossDetour(*this)) co_return;
    engine::Log::Debug("Restart Zone");
    ClearWaveCaches();
    co_await engine::WaitSeconds(0.1f);

    IsZoneCompleted = false;
    NextAreaTargetCover.Reset();
    NextAreaTargetUsed = false;
    if (Actor* player = CurrentPlayer.Get()) {
        if (CharacterMotor* motor = player->Motor()) motor->LastCover = nullptr;
        const int index = player->CurrentCoverIndex;
        // The stored index may not fit the present list, for example when the player is in no
        // cover, and then the target cover stays empty.
        if (index >= 0 && index < static_cast<int>(PlayerCovers.size())) {
            if (engine::Node* point = PlayerCovers[static_cast<size_t>(index)].Get()) {
                auto found = PlayerCoversDict.find(point->InstanceId());
                if (found != PlayerCoversDict.end()) NextAreaTargetCover = found->second;
                // The position is taken even if the point matched no cover, as in InitPoints.
                NextAreaTargetPos = point->Position();
            }
        }
    }
    OnNextWaveSpawn(false);
    co_await engine::WaitFrame();
}

void GameWorld::DeactiveLastLevel(const std::shared_ptr<ZoneTemplateInfo>& levelInfo, bool atonce) {
    (void)atonce;
    if (!levelInfo) return;
    engine::Log::Debug("Deactive Zone:{}", levelInfo->AFName);
    // The switcher list is optional, unlike the covers. Nodes are switched off and not destroyed,
    // because InitPoints may need the same zone again.
    if (levelInfo->Switchers) {
        for (const auto& switcher : *levelInfo->Switchers)
            if (CameraSwitcher* s = switcher.Get()) s->GetNode()->SetActive(false);
    }
    for (const auto& cover : levelInfo->Covers)
        if (Cover* c = cover.Get()) c->GetNode()->SetActive(false);
}

void GameWorld::DeactiveLastLevelEvent() {
    // Picks the zone as ZoneComplete does, but does not move the battle on. The player is told to
    // leave cover because the covers have just been switched off.
    DeactiveLastLevel(ZoneAt(CurrentTemplateInfos, IsInReplacedSmallBossArea ? 0 : StartZone), false);
    if (Actor* player = CurrentPlayer.Get())
        if (CharacterMotor* motor = player->Motor()) motor->InputLeaveCover();
}

// ------------------------------------------------------------------------------------------------
// Small-boss waves
// ------------------------------------------------------------------------------------------------

bool GameWorld::CheckReplaceSmallBossLevelInfo() {
    // Tells whether the coming wave is a small-boss wave that the present zone cannot host. With
    // the sub level at 4, wave 5 is looked up in SmallBossWaves and its enemies are read from
    // index 4 of the spawner's list.
    const int subLevel = CurrentSubLevel();
    if (std::find(SmallBossWaves.begin(), SmallBossWaves.end(), subLevel + 1) == SmallBossWaves.end())
        return false;
    const std::shared_ptr<ZoneTemplateInfo> z = ZoneAt(CurrentTemplateInfos, StartZone);
    if (!z) return false;
    // Without a chest point the zone cannot serve, whatever enemies come. A zone with one and
    // NewSpawnMode set is accepted without looking at its spawn points.
    if (!z->BossChestPoint.Get()) return true;
    if (z->NewSpawnMode) return false;
    std::vector<int> ids;
    // Collects the ids listed for each spawn head that the zone really has; heads without an entry
    // in the table add nothing.
    for (const auto& [head, points] : GetEnemySpawnPointsDic(*z)) {
        if (points.empty()) continue;
        auto known = GameDataManager::EnemySpawnPointHeadDic.find(head);
        if (known != GameDataManager::EnemySpawnPointHeadDic.end())
            ids.insert(ids.end(), known->second.begin(), known->second.end());
    }
    const EnemySpawner* spawner = enemySpawner.Get();
    // Without a spawner or an entry for this wave there is nothing to compare, so the zone is
    // kept.
    if (!spawner || subLevel >= static_cast<int>(spawner->EnemySpawnInfos.size())) return false;
    const EnemySpawnInfo& wave = spawner->EnemySpawnInfos[static_cast<size_t>(subLevel)];
    // One shared id is enough to stay; the replacement is needed when the wave contains none of
    // the ids the zone's heads allow.
    return std::none_of(ids.begin(), ids.end(), [&](int id) { return wave.EnemyProbDic.contains(id); });
}

void GameWorld::DoReplaceSmallBossLevelInfo() {
    ClearWaveCaches();
    // The old zone is switched off before CurrentTemplateInfos is replaced, because afterwards
    // StartZone would no longer lead to it.
    DeactiveLastLevel(ZoneAt(CurrentTemplateInfos, StartZone), false);
    const std::string replace = BigMapInfo ? BigMapInfo->ReplaceSmallBossAFName : std::string();
    for (const auto& [name, zones] : OriginTemplateInfosDic) {
        // The map names a single zone, but the whole area that holds it is taken over, and play
        // begins at its first zone. StartZone is left alone so that the way back can find the old
        // zone.
        const bool holds = std::any_of(zones.begin(), zones.end(),
                                       [&](const auto& zone) { return zone && zone->AFName == replace; });
        if (!holds) continue;
        CurrentTemplateInfos = zones;
        IsInReplacedSmallBossArea = true;
        StartRoutine(TransportForSmallBossArea(zones.front()));
        return;
    }
    engine::Log::Error("no small boss replace area");
}

// Serves both directions of the detour and ends like InitNextZone, with the cover switch and the
// wave. The zone is passed by value so that the routine owns a share of it through all its waits.
engine::Routine GameWorld::TransportForSmallBossArea(std::shared_ptr<ZoneTemplateInfo> levelInfo) {
    if (!levelInfo) co_return;
    EnterZone(*this, *levelInfo, ZoneEntryAnchor(*levelInfo));
    InitPoints(levelInfo, true, false);
    // The player leaves cover before the transport, since the cover belongs to the zone being
    // left.
    if (Actor* player = CurrentPlayer.Get())
        if (CharacterMotor* motor = player->Motor()) motor->InputLeaveCover();
    co_await engine::WaitSeconds(0.5f);
    EventDispatcher::TriggerEvent(Texts::EventOnChangeBattleArea);
    co_await engine::WaitSeconds(0.15f);
    PlacePlayer(*this, true);
    co_await engine::WaitSeconds(0.1f);
    PlacePlayer(*this, false);
    co_await engine::WaitSeconds(0.1f);
    IsZoneCompleted = false;
    if (Actor* player = CurrentPlayer.Get()) player->OnSwitchCover(FirstCoverIndex(), true);
    OnNextWaveSpawn(false);
    co_await engine::WaitFrame();
}

void GameWorld::TransportBackFromSmallBossArea() {
    ClearWaveCaches();
    // Puts back the area of the normal chain. StartZone did not change during the detour, so the
    // player returns to the zone where it began.
    if (CurrentAreaIndex >= 0 && CurrentAreaIndex < static_cast<int>(zoneTemplateInfos.size()))
        CurrentTemplateInfos = zoneTemplateInfos[static_cast<size_t>(CurrentAreaIndex)];
    StartRoutine(TransportForSmallBossArea(ZoneAt(CurrentTemplateInfos, StartZone)));
    IsInReplacedSmallBossArea = false;
}

// ------------------------------------------------------------------------------------------------
// Queries
// ------------------------------------------------------------------------------------------------

engine::Node* GameWorld::GetAnchorById(const std::string& id) {
    // An unknown name, or a point that has gone, gives the world's own node, so callers have a
    // place to use in any case.
    auto found = Anchors.find(id);
    if (found != Anchors.end() && found->second.Get()) return found->second.Get();
    return GetNode();
}

// Groups the points of any zone by spawn head without touching the loaded tables, which lets the
// small-boss check look at a zone on its own. Presets are not included, so there is no "8" entry.
OrderedMap<std::string, std::vector<engine::Handle<engine::Node>>> GameWorld::GetEnemySpawnPointsDic(
    const ZoneTemplateInfo& levelInfo) const {
    OrderedMap<std::string, std::vector<engine::Handle<engine::Node>>> points;
    for (const auto& point : levelInfo.EnemyPoints) {
        if (!point.Get()) continue;
        if (std::string head = SpawnHead(point->Name()); !head.empty()) points[head].push_back(point);
    }
    return points;
}

// Gives the points of one head in random order, each once before any repeats. The remaining
// indexes wait in a bag for each head, which InitPoints empties with the spawn tables. Null means
// an unknown head, a head without points, or a point that has gone.
engine::Node* GameWorld::GetRandomEnemySpawnPoint(const std::string& spawnPointHead) {
    auto found = EnemySpawnPointsDic.find(spawnPointHead);
    if (found == EnemySpawnPointsDic.end()) return nullptr;
    const auto& points = found->second;
    const int n = static_cast<int>(points.size());
    std::vector<int>& bag = RandomEnemySpawnPointIndexsDic[spawnPointHead];
    if (bag.empty()) MathUtils::GetRandomIndexs(n, n, bag);
    if (bag.empty()) return nullptr;
    const int k = bag.front();
    bag.erase(bag.begin());
    if (bag.empty()) {
        // A fresh bag never starts with the point just given.
        MathUtils::GetRandomIndexs(n, n, bag);
        // If the refill begins with the index just used, that index is moved further back. With 3
        // points, last index 1 and a new bag of 1, 2, 0, taking it out leaves 2, 0 and putting it
        // in at 1 gives 2, 1, 0.
        if (bag.size() > 1 && bag.front() == k) {
            bag.erase(bag.begin());
            // Two points leave a single place, the end; the random range would be empty there,
            // from 1 to 1.
            const int at = n == 2 ? 1 : engine::Random::Range(1, n - 1);
            bag.insert(bag.begin() + at, k);
        }
    }
    return points[static_cast<size_t>(k)].Get();
}

// Finds a cover that nobody uses, from the player's points for the player and from EnemyCovers for
// everyone else, a null actor included. It does not reserve the cover, so two callers can get the
// same one until its user count rises.
Cover* GameWorld::GetFreeCover(Actor* actor, bool isRandom) {
    if (actor && actor->IsPlayer()) {
        const int n = static_cast<int>(PlayerCovers.size());
        const int s = isRandom ? engine::Random::Range(0, n) : 0;
        // Starts at s and wraps round, so each entry is tried once: with 4 points and s = 3 the
        // order is 3, 0, 1, 2. An empty list skips the loop, which also keeps the modulo away from
        // zero.
        for (int i = 0; i < n; ++i) {
            const engine::Node* point = PlayerCovers[static_cast<size_t>((s + i) % n)].Get();
            if (!point) continue;
            auto found = PlayerCoversDict.find(point->InstanceId());
            if (found == PlayerCoversDict.end()) continue;
            Cover* cover = found->second.Get();
            if (cover && cover->UserCount() == 0) return cover;
        }
        return nullptr;
    }
    const int n = static_cast<int>(EnemyCovers.size());
    const int s = isRandom ? engine::Random::Range(0, n) : 0;
    // The same wrapped search, but directly over covers, since enemies need no standing point from
    // the player's dictionary.
    for (int i = 0; i < n; ++i) {
        Cover* cover = EnemyCovers[static_cast<size_t>((s + i) % n)].Get();
        if (cover && cover->UserCount() == 0) return cover;
    }
    return nullptr;
}

// Answers whether the point t belongs to this cover and, if so, where exactly to stand. InitPoints
// moves the point to the result, and no value means that the next cover should be tried.
std::optional<glm::vec3> GameWorld::CoverStandPoint(const Cover& c, glm::vec3 t) {
    const glm::vec3 p = c.GetNode()->Position();
    const glm::vec3 f = c.Forward();
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    // Half a unit behind the cover's position against its forward direction, and lowered by half
    // its height.
    const glm::vec3 base = p - 0.5f * f + (0.5f * c.Height()) * down;
    if (!c.IsTall()) {
        // A low cover has one standing place in its middle, and points less than 1 unit away
        // belong to it.
        if (glm::distance(base, t) < 1.0f) return base;
        return std::nullopt;
    }
    // A tall cover is used from its sides, each place half a unit in from the edge: a width of 3
    // gives 0.5 * 3 - 0.5 = 1 unit from the middle.
    const float reach = 0.5f * c.Width() - 0.5f;
    const glm::vec3 left = reach * c.Left() + base;
    const glm::vec3 right = reach * c.Right() + base;
    const float dl = glm::distance(left, t);
    const float dr = glm::distance(right, t);
    // With one open side just that side counts, and the limit is tighter at 0.5.
    if (c.OpenLeft && !c.OpenRight) {
        if (dl < 0.5f) return left;
        return std::nullopt;
    }
    if (c.OpenRight && !c.OpenLeft) {
        if (dr < 0.5f) return right;
        return std::nullopt;
    }
    // With both sides open, or neither, the nearer one is taken if it is less than 1 unit away. At
    // equal distances the left side wins, as it is tested first.
    if (dl < 1.0f && dl <= dr) return left;
    if (dr <= dl && dr < 1.0f) return right;
    return std::nullopt;
}

// Turns an index in PlayerCovers into its cover. Null covers an index outside the list, a point
// that has gone and a point that matched no cover, so callers need just one check.
Cover* GameWorld::GetPlayerCover(int coverIdx) const {
    if (coverIdx < 0 || coverIdx >= static_cast<int>(PlayerCovers.size())) return nullptr;
    const engine::Node* point = PlayerCovers[static_cast<size_t>(coverIdx)].Get();
    if (!point) return nullptr;
    auto it = PlayerCoversDict.find(point->InstanceId());
    return it == PlayerCoversDict.end() ? nullptr : it->second.Get();
}

}  // namespace game
