/*
 * Walks the loaded big map tables and writes a line for each mismatch between a map and its
 * anchors template. `Check` prepares the engine parts, then `CheckMaps` passes each map to
 * `CheckMap`, which gets the template's instance from the shared `Checker` and runs the zone,
 * placement and boss checks on it. `ChainSearch` works out which zones a battle could pass
 * through, so that fixed placements can be compared with the zone their wave is fought in. All
 * findings go through `Checker::Problem`, whose count becomes the result. Set-up must come before
 * the first instance, and the instances must go before the frame loop.
 */
#include "game/world/WorldDataCheck.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/Node.h"
#include "engine/scene/Object.h"
#include "engine/template/ComponentRegistry.h"
#include "engine/template/LayerSettings.h"
#include "engine/template/TemplateLibrary.h"
#include "game/ai/Cover.h"
#include "game/boot/GameplayComponentTypes.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/BigMapInfo.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/GameDataManager.h"
#include "game/world/GameWorld.h"
#include "game/world/ScenePointHandler.h"
#include "game/world/ZoneTemplateInfo.h"

namespace game {
namespace {

/// One anchors template as a battle sees it: its instance, its handler and the error lines its wake
/// wrote.
struct Instance {
    engine::Handle<engine::Node> root;
    // Points into the node tree under `root`, so it is good only while `root` still resolves;
    // `Anchors` tests that before it hands out a cached instance. Null when the template has no
    // such component, which `CheckMap` reports.
    ScenePointHandler* handler = nullptr;
    std::vector<std::string> errors;
};

// Gathers a run's problems and owns the anchors instances made for it. The destructor destroys
// those still alive, so a `Checker` has to end before the frame loop it ran in.
class Checker {
public:
    explicit Checker(std::ostream& out) : out_(out) {}
    ~Checker() {
        for (auto& [path, instance] : instances_)
            if (engine::Node* root = instance.root.Get()) engine::Object::Destroy(root);
    }

    int Count() const { return count_; }

    // The one way to report: writing the line and counting it together keeps the returned number
    // equal to the lines written.
    void Problem(const std::string& table, const std::string& key, const std::string& field,
                 const std::string& problem) {
        out_ << table << ", " << key << ", " << field << ": " << problem << "\n";
        ++count_;
    }

    /// The instance of the template at path, made once however many maps share it; none when the
    /// template does not exist (the table check reports that).
    const Instance* Anchors(const std::string& path) {
        auto cached = instances_.find(path);
        if (cached != instances_.end()) return cached->second.root.Get() ? &cached->second : nullptr;
        // The entry is made before loading, so a path that fails leaves an empty root behind and
        // later calls return null without trying again. Pointers handed out stay good as other
        // paths are added, because a `std::map` does not move its elements.
        Instance& instance = instances_[path];
        if (!engine::TemplateLibrary::Load(path)) return nullptr;
        // Capturing has to start before the instance is made, as the components write their errors
        // while they wake inside `Instantiate`.
        engine::LogCapture capture;
        engine::Node* root = engine::TemplateLibrary::Instantiate(path);
        if (!root) return nullptr;
        instance.root = root;
        instance.handler = root->GetComponent<ScenePointHandler>();
        // Lines below error level are dropped here and so never count as problems of the map.
        for (const auto& line : capture.Lines())
            if (line.level == engine::LogLevel::Error) instance.errors.push_back(line.text);
        return &instance;
    }

private:
    std::ostream& out_;
    int count_ = 0;
    std::map<std::string, Instance> instances_;
};

// The first letter alone decides: "B1" is a boss area, "A1" is not, and neither is an empty name.
bool IsBossArea(const std::string& name) {
    return !name.empty() && name[0] == 'B';
}

/// Each cover point of the zone stands at one of the zone's covers; the covers wake to know their box.
void CheckCoverPoints(Checker& check, const ZoneTemplateInfo& zone, const std::string& table,
                      const std::string& key) {
    // This has to come before the matching below, since `CoverStandPoint` is asked about covers
    // that know their box. Handles that no longer resolve are skipped.
    for (const auto& cover : zone.Covers)
        if (Cover* c = cover.Get()) c->GetNode()->SetActive(true);
    for (const auto& point : zone.CoverPoints) {
        const engine::Node* t = point.Get();
        if (!t) continue;
        bool matched = false;
        for (const auto& cover : zone.Covers) {
            const Cover* c = cover.Get();
            // One valid cover with a stand point for this position is enough; the rest are not
            // tried.
            if (c && c->IsValid() && GameWorld::CoverStandPoint(*c, t->Position())) {
                matched = true;
                break;
            }
        }
        if (!matched) {
            check.Problem(table, key, "SceneAnchorPath",
                          "cover point '" + t->Name() + "' of zone '" + zone.AFName + "' stands at no cover");
        }
    }
    // Switched off again so that this zone's covers are not awake while the next zone is checked.
    // They end inactive even if they were active before.
    for (const auto& cover : zone.Covers)
        if (Cover* c = cover.Get()) c->GetNode()->SetActive(false);
}

/// The names a zone's points answer to when a placement looks its anchor up (`GameWorld::GetAnchorById`
/// over the table `InitPoints` fills: patrol points are not in it).
std::set<std::string> AnchorNames(const ZoneTemplateInfo& zone) {
    // Unset points add nothing, and points that share a name fall together into one entry, which
    // is enough for asking whether a name exists.
    std::set<std::string> names;
    auto add = [&names](const engine::Handle<engine::Node>& node) {
        if (const engine::Node* n = node.Get()) names.insert(n->Name());
    };
    add(zone.SpawnPoint);
    add(zone.ExitPoint);
    add(zone.BarracksPoint);
    add(zone.BossChestPoint);
    add(zone.SupportDroneSpawnPoint);
    add(zone.SupportDroneStopPoint);
    for (const auto& point : zone.CoverPoints) add(point);
    for (const auto& point : zone.PresetPoints) add(point);
    for (const auto& point : zone.EnemyPoints) add(point);
    return names;
}

/// An old-rule spawn point: a group "21" to "24" point (4 characters) or a "5" point (3 characters).
bool IsOldRuleSpawnPoint(const std::string& name) {
    // For example "2105" passes, "2501" fails on its second character, and "512" passes by the
    // line below while "51" is too short.
    if (name.size() == 4 && name[0] == '2' && name[1] >= '1' && name[1] <= '4') return true;
    return name.size() == 3 && name[0] == '5';
}

/// A zone with no point for its batch rule releases no enemy: the release limit is the number of such
/// points, so a wave there never ends. Boss areas are fought by their group's fixed placements.
void CheckSpawnPoints(Checker& check, const BigMapInfo& map, const ZoneTemplateInfo& zone,
                      const std::string& table, const std::string& key) {
    // Either flag selects the new rule, and then old-rule points do not help the zone: it needs a
    // preset or a barracks point, one kind being enough.
    if (map.UseNewSpawnRule || zone.NewSpawnMode) {
        if (!zone.PresetPoints.empty() || zone.BarracksPoint.Get()) return;
        check.Problem(table, key, "SceneAnchorPath",
                      "zone '" + zone.AFName +
                          "' spawns by the new rule but has neither a preset point (8xx) nor a barracks "
                          "point (1000)");
        return;
    }
    // The first live point with a fitting name settles the zone, so the message below is reached
    // only when none fits.
    for (const auto& point : zone.EnemyPoints)
        if (point.Get() && IsOldRuleSpawnPoint(point->Name())) return;
    check.Problem(
        table, key, "SceneAnchorPath",
        "zone '" + zone.AFName + "' spawns by the old rule but has no spawn point (21xx to 24xx or 5xx)");
}

using Zones = std::vector<const ZoneTemplateInfo*>;

/// The zone chains a battle on the map can build (`GameWorld::GetTemplateInfos` for a new battle): every
/// choice among several connected areas, and every area a random pick could take, is followed, up to
/// kMaxChains chains.
class ChainSearch {
public:
    // Bounds the work, since each choice of area multiplies the chains. `Extend` and `Take` test
    // it on entry and add at most one chain before they return or recurse, so the result never
    // holds more than this.
    static constexpr size_t kMaxChains = 64;

    ChainSearch(const AnchorPointData& datas, const OrderedMap<std::string, std::vector<std::string>>& links,
                int layers)
        : links_(links), layers_(layers) {
        // Names and lists are paired by position, up to the shorter of the two. An area with a
        // null list is kept with no zones, which lets `Extend` treat it as one to replace by a
        // random pick.
        for (size_t i = 0; i < datas.Names.size() && i < datas.InfoLists.size(); ++i) {
            Zones zones;
            if (datas.InfoLists[i])
                for (const auto& zone : datas.InfoLists[i]->Infos)
                    if (zone) zones.push_back(zone.get());
            areas_.emplace_back(datas.Names[i], std::move(zones));
        }
    }

    std::vector<Zones> Run(const std::string& start) {
        std::vector<std::string> left;
        for (const auto& [name, zones] : areas_) left.push_back(name);
        // Each state carries its own copy of the links, because a branch uses entries up and its
        // siblings must still find them. With `layers_` at zero or below no chain is built.
        State state{left, links_, {}, 0};
        if (layers_ > 0) Extend(state, start);
        return std::move(chains_);
    }

private:
    struct State {
        std::vector<std::string> left;  // areas not taken yet, in the anchors' order
        OrderedMap<std::string, std::vector<std::string>> links;
        Zones chain;
        // Counts the zones of the areas taken in full, so after the last area it can exceed the
        // length of `chain`.
        int total;
    };

    const Zones* AreaZones(const std::string& name) const {
        for (const auto& [area, zones] : areas_)
            if (area == name) return &zones;
        return nullptr;
    }

    // Takes the area `key` if it is still left and has zones, and otherwise branches over the
    // areas a random pick could give. `state` and `key` come by value so that no branch changes
    // what another sees. The recursion ends because each `Take` removes an area from `left`.
    void Extend(State state, std::string key) {
        if (chains_.size() >= kMaxChains) return;
        if (state.total >= layers_) {
            chains_.push_back(std::move(state.chain));
            return;
        }
        const bool taken = std::find(state.left.begin(), state.left.end(), key) == state.left.end();
        const Zones* zones = AreaZones(key);
        if (taken || !zones || zones->empty()) {
            // A random pick among the areas left outside the boss areas.
            std::erase(state.left, key);
            bool any = false;
            for (const std::string& name : state.left) {
                if (IsBossArea(name)) continue;
                any = true;
                Take(state, name);
            }
            // With nothing left to pick the chain ends short of `layers_`, possibly empty, and is
            // recorded as it stands.
            if (!any) chains_.push_back(std::move(state.chain));
            return;
        }
        Take(std::move(state), key);
    }

    // Adds the area's zones to the chain, then goes on along its links. `key` must name a known
    // area, as the lookup is dereferenced unchecked; both calls in `Extend` pass such a name.
    void Take(State state, const std::string& key) {
        if (chains_.size() >= kMaxChains) return;
        const Zones& zones = *AreaZones(key);
        std::erase(state.left, key);
        const int before = state.total;
        state.total += static_cast<int>(zones.size());
        // Cuts the last area to what the battle needs. With `layers_` 5, 3 zones before and an
        // area of 4, `keep` is min(4, 2) = 2, so the chain ends at 5 zones while `total` becomes
        // 7.
        const size_t keep = std::min(zones.size(), static_cast<size_t>(std::max(0, layers_ - before)));
        state.chain.insert(state.chain.end(), zones.begin(),
                           zones.begin() + static_cast<std::ptrdiff_t>(keep));
        if (state.total >= layers_) {
            chains_.push_back(std::move(state.chain));
            return;
        }
        auto link = state.links.find(key);
        if (link == state.links.end()) {
            Extend(std::move(state), key);  // used already: the next round picks at random
            return;
        }
        // Copied because erasing the entry on the next line would leave `link` dangling.
        std::vector<std::string> next = link->second;
        state.links.erase(key);
        // Linked areas already taken, or unknown to the anchors, are no choice any more.
        std::erase_if(next, [&state](const std::string& name) {
            return std::find(state.left.begin(), state.left.end(), name) == state.left.end();
        });
        if (next.empty()) {
            // `key` has been taken by now, so passing it on makes `Extend` go to the random pick.
            Extend(std::move(state), key);
            return;
        }
        // One branch for each connected area. A boss area named by a link is followed here; only
        // the random pick leaves those out.
        for (const std::string& name : next) Extend(state, name);
    }

    std::vector<std::pair<std::string, Zones>> areas_;
    const OrderedMap<std::string, std::vector<std::string>>& links_;
    int layers_;
    std::vector<Zones> chains_;
};

// A template so that one body serves the preset, reserve and assigned lists; it needs just
// `size()`, indexing and an `AnchorId` in the elements.
template <typename List>
void CheckPlacementsIn(Checker& check, const List& placements, const ZoneTemplateInfo& zone,
                       const std::set<std::string>& names, const std::string& table, const std::string& key,
                       const std::string& field, const std::string& where) {
    for (size_t i = 0; i < placements.size(); ++i) {
        // Compared as decimal text, the form the point names have: id 801 matches a point "801"
        // but not one named "0801".
        const std::string anchor = std::to_string(placements[i].AnchorId);
        if (names.contains(anchor)) continue;
        std::string name = field;
        name += "[";
        name += std::to_string(i);
        name += "].AnchorId";
        check.Problem(table, key, name,
                      "anchor '" + anchor + "' is not in zone '" + zone.AFName + "', " + where);
    }
}

/// Maps with fixed placements: wave j is fought in the zone the chain has reached by then (the zone
/// changes after every `ChangeAreaWaveCount` waves), and each placement's anchor must be a point of it,
/// else the enemy appears at the world's origin.
void CheckFixedPlacements(Checker& check, const BigMapInfo& map, const AnchorPointData& datas,
                          const std::string& table, const std::string& key) {
    if (!map.UseAssignEnemy || !GameDataManager::EnemySpawnInfos || !GameDataManager::AreaConnectionDic)
        return;
    auto waves = GameDataManager::EnemySpawnInfos->find(map.EnemiesId);
    auto links = GameDataManager::AreaConnectionDic->find(map.ConnectionId);
    if (waves == GameDataManager::EnemySpawnInfos->end() ||
        links == GameDataManager::AreaConnectionDic->end())
        return;  // the table check reports them
    // The search keeps a reference to the link table entry, which stays in `GameDataManager` while
    // it runs.
    ChainSearch search(datas, links->second, map.SubLayerCount);
    const std::vector<Zones> chains = search.Run(map.AssignStartArea);
    const int every = map.ChangeAreaWaveCount;
    for (size_t j = 0; j < waves->second.size(); ++j) {
        const EnemySpawnInfo* wave = waves->second[j].get();
        if (!wave) continue;
        // Several chains can reach the same zone by this wave; the set makes sure that its
        // placements are checked and reported once.
        std::set<const ZoneTemplateInfo*> zones;
        for (const Zones& chain : chains) {
            if (chain.empty()) continue;
            // With a change every 3 waves, waves 0 to 2 use zone 0 and wave 7 uses 7 / 3 = 2. A
            // chain of only 2 zones stays in its last one, index 1. A value of zero or less means
            // that the zone never changes, and testing it first avoids a division by zero.
            const size_t at = every > 0 ? j / static_cast<size_t>(every) : 0;
            zones.insert(chain[std::min(at, chain.size() - 1)]);
        }
        // The key counts from 0 and the message text from 1: the first wave of enemies id 12 is
        // "12[0]" and "wave 1".
        const std::string waveKey = std::to_string(map.EnemiesId) + "[" + std::to_string(j) + "]";
        const std::string where =
            "where wave " + std::to_string(j + 1) + " of " + table + " " + key + " is fought";
        for (const ZoneTemplateInfo* zone : zones) {
            const std::set<std::string> names = AnchorNames(*zone);
            const std::string spawns = "Datas/SpawnInfos";
            CheckPlacementsIn(check, wave->FixedPresetEnemys, *zone, names, spawns, waveKey,
                              "FixedPresetEnemys", where);
            CheckPlacementsIn(check, wave->FixedReserveEnemys, *zone, names, spawns, waveKey,
                              "FixedReserveEnemys", where);
            // The group index goes into the field name, so a bad first entry of the second group
            // reads "AssignEnemyAnchors[1][0].AnchorId".
            for (size_t g = 0; g < wave->AssignEnemyAnchors.size(); ++g) {
                std::string field = "AssignEnemyAnchors[";
                field += std::to_string(g);
                field += "]";
                CheckPlacementsIn(check, wave->AssignEnemyAnchors[g], *zone, names, spawns, waveKey, field,
                                  where);
            }
        }
    }
}

/// A boss group is fought in the first zone of its boss area: each of its placements stands at a point
/// of that zone.
void CheckBossPlacements(Checker& check, const std::vector<std::shared_ptr<AssignEnemyAnchor>>& group,
                         int groupId, const AnchorPointData& bosses, const std::string& path,
                         const std::string& table, const std::string& key) {
    // The area is taken from the group's first entry, so without one there is nothing to look up.
    // An area name that the map lacks passes silently here, as `CheckMap` reports it for each
    // placement.
    if (group.empty() || !group[0]) return;
    const std::string& area = group[0]->BossAreaName;
    for (size_t i = 0; i < bosses.Names.size() && i < bosses.InfoLists.size(); ++i) {
        if (bosses.Names[i] != area || !bosses.InfoLists[i] || bosses.InfoLists[i]->Infos.empty()) continue;
        const ZoneTemplateInfo* zone = bosses.InfoLists[i]->Infos.front().get();
        if (!zone) return;
        const std::set<std::string> names = AnchorNames(*zone);
        for (size_t p = 0; p < group.size(); ++p) {
            // Null placements are skipped but keep their index, so the reported position matches
            // the table.
            if (!group[p]) continue;
            const std::string anchor = std::to_string(group[p]->AnchorId);
            if (names.contains(anchor)) continue;
            std::string field = "[";
            field += std::to_string(p);
            field += "].AnchorId";
            check.Problem("Datas/BossGroup", std::to_string(groupId), field,
                          "anchor '" + anchor + "' is not in zone '" + zone->AFName + "' of '" + path +
                              "' (" + table + " " + key + ")");
        }
        return;
    }
}

// Runs the checks of one map. Without an instance or a handler the rest cannot be read, so it
// stops there; later checks do not depend on each other, and one map can give several problems.
void CheckMap(Checker& check, const BigMapInfo& map, const std::string& table, size_t index) {
    const std::string key = std::to_string(index);
    const std::string& path = map.SceneAnchorPath;
    const Instance* anchors = check.Anchors(path);
    if (!anchors) return;
    for (const std::string& error : anchors->errors)
        check.Problem(table, key, "SceneAnchorPath", "anchor template '" + path + "': " + error);
    const ScenePointHandler* handler = anchors->handler;
    if (!handler) {
        check.Problem(table, key, "SceneAnchorPath",
                      "anchor template '" + path + "' has no ScenePointHandler");
        return;
    }
    // Reported only when the wake wrote no error line, so a map does not get the handler's problem
    // on top of the logged errors.
    if (!handler->Problem().empty() && anchors->errors.empty())
        check.Problem(table, key, "SceneAnchorPath", "anchor template '" + path + "': " + handler->Problem());

    const AnchorPointData& datas = handler->Datas;
    int zones = 0;
    for (size_t i = 0; i < datas.Names.size() && i < datas.InfoLists.size(); ++i) {
        if (!datas.InfoLists[i]) continue;
        // Boss areas do not count towards the waves, though their zones still go through the entry
        // point and cover checks below.
        if (!IsBossArea(datas.Names[i])) zones += static_cast<int>(datas.InfoLists[i]->Infos.size());
        for (const auto& zone : datas.InfoLists[i]->Infos) {
            if (!zone) continue;
            if (!zone->SpawnPoint.Get() && zone->CoverPoints.empty()) {
                check.Problem(table, key, "SceneAnchorPath",
                              "zone '" + zone->AFName + "' has neither a point \"100\" nor a cover point");
            }
            CheckCoverPoints(check, *zone, table, key);
            if (!IsBossArea(datas.Names[i])) CheckSpawnPoints(check, map, *zone, table, key);
        }
    }
    CheckFixedPlacements(check, map, datas, table, key);
    // For example, areas of 2 and 3 zones give 5, which is reported for a `SubLayerCount` of 6 and
    // accepted for 5.
    if (zones < map.SubLayerCount) {
        check.Problem(table, key, "SubLayerCount",
                      std::to_string(map.SubLayerCount) + " waves, but '" + path + "' holds " +
                          std::to_string(zones) + " zones outside boss areas");
    }

    if (!GameDataManager::BossGroupInfos) return;
    // Boss areas are looked up in the handler's `BossDatas`, not in the `Datas` that the zone
    // checks above went through.
    const std::vector<std::string>& bossAreas = handler->BossDatas.Names;
    for (int groupId : map.BossGroupIds) {
        auto group = GameDataManager::BossGroupInfos->find(groupId);
        if (group == GameDataManager::BossGroupInfos->end()) continue;  // the table check reports it
        CheckBossPlacements(check, group->second, groupId, handler->BossDatas, path, table, key);
        for (size_t i = 0; i < group->second.size(); ++i) {
            const auto& placement = group->second[i];
            // A placement without an area name makes no claim that could be checked.
            if (!placement || placement->BossAreaName.empty()) continue;
            if (std::find(bossAreas.begin(), bossAreas.end(), placement->BossAreaName) != bossAreas.end())
                continue;
            // Built by appending: g++ 12's Release inliner warns falsely about "[" + std::to_string(i).
            std::string field = "[";
            field += std::to_string(i);
            field += "].BossAreaName";
            check.Problem("Datas/BossGroup", std::to_string(groupId), field,
                          "'" + placement->BossAreaName + "' is no boss area of '" + path + "' (" + table +
                              " " + key + ")");
        }
    }
}

void CheckMaps(Checker& check, const std::optional<DataTable<BigMapInfo>>& maps, const std::string& table) {
    if (!maps) return;
    // The index in the table serves as the map's key in the reports, so empty slots are passed
    // over without shifting it.
    for (size_t i = 0; i < maps->size(); ++i)
        if ((*maps)[i]) CheckMap(check, *(*maps)[i], table, i);
}

}  // namespace

int WorldDataCheck::Check(std::ostream& report) {
    // The check may run before any app exists (--check-data): it then brings what the anchors need.
    std::unique_ptr<engine::FrameLoop> loop;
    // A loop already running is used as it is. One made here is owned by `loop`, declared at
    // function level so that it outlives the `Checker` below.
    if (!engine::FrameLoop::Current()) {
        loop = std::make_unique<engine::FrameLoop>();
        loop->MakeCurrent();
    }
    // A missing "Cover" layer is taken as the sign that the layer settings are not loaded yet. The
    // two lines after it test one component name each in the same way, so nothing is registered
    // twice.
    if (engine::LayerMask::NameToLayer("Cover") < 0) engine::LayerSettings::Load();
    if (!engine::ComponentRegistry::IsRegistered("BoxCollider")) engine::Physics::RegisterComponents();
    if (!engine::ComponentRegistry::IsRegistered("ScenePointHandler")) GameplayComponentTypes::Register();

    int count = 0;
    {
        // The inner scope destroys the `Checker`, and with it the anchors instances, before the
        // loop can go. The count is copied out first.
        Checker check(report);
        // Only the lack of both tables is a problem, and it makes the result 1 instead of a clean
        // 0. If one is missing, `CheckMaps` skips it.
        if (!GameDataManager::bigMapInfosA && !GameDataManager::bigMapInfosB) {
            check.Problem("GameDataManager", "-", "-", "the big map tables are not loaded");
        } else {
            CheckMaps(check, GameDataManager::bigMapInfosA, "Datas/BigMapData_A");
            CheckMaps(check, GameDataManager::bigMapInfosB, "Datas/BigMapData_B");
        }
        count = check.Count();
    }
    return count;
}

}  // namespace game
