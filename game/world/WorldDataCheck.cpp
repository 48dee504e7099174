#include "game/world/WorldDataCheck.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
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
    ScenePointHandler* handler = nullptr;
    std::vector<std::string> errors;
};

class Checker {
public:
    explicit Checker(std::ostream& out) : out_(out) {}
    ~Checker() {
        for (auto& [path, instance] : instances_)
            if (engine::Node* root = instance.root.Get()) engine::Object::Destroy(root);
    }

    int Count() const { return count_; }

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
        Instance& instance = instances_[path];
        if (!engine::TemplateLibrary::Load(path)) return nullptr;
        engine::LogCapture capture;
        engine::Node* root = engine::TemplateLibrary::Instantiate(path);
        if (!root) return nullptr;
        instance.root = root;
        instance.handler = root->GetComponent<ScenePointHandler>();
        for (const auto& line : capture.Lines())
            if (line.level == engine::LogLevel::Error) instance.errors.push_back(line.text);
        return &instance;
    }

private:
    std::ostream& out_;
    int count_ = 0;
    std::map<std::string, Instance> instances_;
};

bool IsBossArea(const std::string& name) {
    return !name.empty() && name[0] == 'B';
}

/// Each cover point of the zone stands at one of the zone's covers; the covers wake to know their box.
void CheckCoverPoints(Checker& check, const ZoneTemplateInfo& zone, const std::string& table,
                      const std::string& key) {
    for (const auto& cover : zone.Covers)
        if (Cover* c = cover.Get()) c->GetNode()->SetActive(true);
    for (const auto& point : zone.CoverPoints) {
        const engine::Node* t = point.Get();
        if (!t) continue;
        bool matched = false;
        for (const auto& cover : zone.Covers) {
            const Cover* c = cover.Get();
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
    for (const auto& cover : zone.Covers)
        if (Cover* c = cover.Get()) c->GetNode()->SetActive(false);
}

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
    if (!handler->Problem().empty() && anchors->errors.empty())
        check.Problem(table, key, "SceneAnchorPath", "anchor template '" + path + "': " + handler->Problem());

    const AnchorPointData& datas = handler->Datas;
    int zones = 0;
    for (size_t i = 0; i < datas.Names.size() && i < datas.InfoLists.size(); ++i) {
        if (!datas.InfoLists[i]) continue;
        if (!IsBossArea(datas.Names[i])) zones += static_cast<int>(datas.InfoLists[i]->Infos.size());
        for (const auto& zone : datas.InfoLists[i]->Infos) {
            if (!zone) continue;
            if (!zone->SpawnPoint.Get() && zone->CoverPoints.empty()) {
                check.Problem(table, key, "SceneAnchorPath",
                              "zone '" + zone->AFName + "' has neither a point \"100\" nor a cover point");
            }
            CheckCoverPoints(check, *zone, table, key);
        }
    }
    if (zones < map.SubLayerCount) {
        check.Problem(table, key, "SubLayerCount",
                      std::to_string(map.SubLayerCount) + " waves, but '" + path + "' holds " +
                          std::to_string(zones) + " zones outside boss areas");
    }

    if (!GameDataManager::BossGroupInfos) return;
    const std::vector<std::string>& bossAreas = handler->BossDatas.Names;
    for (int groupId : map.BossGroupIds) {
        auto group = GameDataManager::BossGroupInfos->find(groupId);
        if (group == GameDataManager::BossGroupInfos->end()) continue;  // the table check reports it
        for (size_t i = 0; i < group->second.size(); ++i) {
            const auto& placement = group->second[i];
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
    for (size_t i = 0; i < maps->size(); ++i)
        if ((*maps)[i]) CheckMap(check, *(*maps)[i], table, i);
}

}  // namespace

int WorldDataCheck::Check(std::ostream& report) {
    // The check may run before any app exists (--check-data): it then brings what the anchors need.
    std::unique_ptr<engine::FrameLoop> loop;
    if (!engine::FrameLoop::Current()) {
        loop = std::make_unique<engine::FrameLoop>();
        loop->MakeCurrent();
    }
    if (engine::LayerMask::NameToLayer("Cover") < 0) engine::LayerSettings::Load();
    if (!engine::ComponentRegistry::IsRegistered("BoxCollider")) engine::Physics::RegisterComponents();
    if (!engine::ComponentRegistry::IsRegistered("ScenePointHandler")) GameplayComponentTypes::Register();

    int count = 0;
    {
        Checker check(report);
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
