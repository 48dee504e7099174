/*
 * Turns the node tree below the handler into zone records when the component wakes. ResetPointData
 * empties both records, then walks areas, lists and templates in child order, filling one
 * ZoneTemplateInfo for each template and switching nodes on or off as it goes. _problem is the
 * shared stop signal: the local stop function sets it, and the enclosing loops test it or break,
 * so the first bad node ends the walk. Load has to run before Awake for error lines to name the
 * source; otherwise they name the root node.
 */
#include "game/world/ScenePointHandler.h"

#include <charconv>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/template/FieldReader.h"
#include "game/ai/Cover.h"
#include "game/world/CameraSwitcher.h"
#include "game/world/ZoneTemplateInfo.h"

namespace game {
namespace {

// The whole name must be consumed, so "12" gives 12 and "-3" gives -3, while "12a", "+3", an empty
// name and a number too large for int give nullopt.
std::optional<int> DecimalName(std::string_view name) {
    int value = 0;
    const char* end = name.data() + name.size();
    auto [stop, error] = std::from_chars(name.data(), end, value);
    if (name.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

/// The node's path from the handler's node down, for the error lines.
std::string PathOf(const engine::Node& root, const engine::Node& node) {
    // Built from the bottom up, so each parent goes in front. The node must lie below root:
    // template "x" in list "F2" of area "A1" under "Map" gives "Map/A1/F2/x".
    std::string path = node.Name();
    for (const engine::Node* up = node.Parent(); up && up != &root; up = up->Parent())
        path = up->Name() + "/" + path;
    return root.Name() + "/" + path;
}

// Looks at direct children only and returns the first exact, case-sensitive match, or null.
engine::Node* Child(const engine::Node& node, std::string_view name) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        engine::Node* child = node.GetChild(i);
        if (child->Name() == name) return child;
    }
    return nullptr;
}

// Exact names are tested before the patterns, because "100" would otherwise count as a cover
// point. So "101" is a cover point, "850" a preset point, "8001" a patrol point and "80" an enemy
// point. With duplicate names a single slot keeps the last node, while the lists keep every node
// in child order.
void ClassifyPoint(ZoneTemplateInfo& info, engine::Node* point) {
    const std::string& name = point->Name();
    if (name == "100") {
        info.SpawnPoint = point;
    } else if (name == "99") {
        info.ExitPoint = point;
    } else if (name == "10") {
        info.BossChestPoint = point;
    } else if (name == "11") {
        info.SupportDroneSpawnPoint = point;
    } else if (name == "12") {
        info.SupportDroneStopPoint = point;
    } else if (name == "1000") {
        info.BarracksPoint = point;
        // Barracks and preset points both turn the new spawn mode on; nothing here turns it off
        // again, so one such point is enough for the zone.
        info.NewSpawnMode = true;
    } else if (name.size() == 3 && name[0] == '1') {
        info.CoverPoints.emplace_back(point);
    } else if (name.size() == 3 && name[0] == '8') {
        info.PresetPoints.emplace_back(point);
        info.NewSpawnMode = true;
    } else if (name.size() == 4 && name[0] == '8') {
        info.PatrolPoints.emplace_back(point);
    } else {
        info.EnemyPoints.emplace_back(point);
    }
}

void ActivateAll(engine::Node& node) {
    node.SetActive(true);
    for (int i = 0; i < node.ChildCount(); ++i) ActivateAll(*node.GetChild(i));
}

}  // namespace

void ScenePointHandler::Load(const nlohmann::json& fields) {
    (void)fields;
    // Kept as a member because error lines are written later, during the rebuild.
    _source = std::string(engine::FieldReader::CurrentSource());
}

// Our choice: the shipped anchors store no records, and each instance reads its own nodes as it wakes.
// Records stored with the template could drift from its nodes; read here they always match them.
void ScenePointHandler::Awake() {
    ResetPointData();
}

void ScenePointHandler::ResetPointData() {
    // Everything starts afresh, so a repeated call does not append to old records, and an earlier
    // problem does not block the loops below.
    Datas = AnchorPointData{};
    BossDatas = AnchorPointData{};
    _problem.clear();
    engine::Node& root = *GetNode();
    auto stop = [&](const engine::Node& node, std::string_view what) {
        _problem =
            fmt::format("{}: '{}' {}", _source.empty() ? root.Name() : _source, PathOf(root, node), what);
        engine::Log::Error("ScenePointHandler: {}; the anchor records stop there", _problem);
    };

    for (int a = 0; a < root.ChildCount() && _problem.empty(); ++a) {
        engine::Node& area = *root.GetChild(a);
        // The test is case-sensitive. Areas with other names still go through the loops below, so
        // their nodes are switched too and a bad template in them also stops the rebuild.
        const bool normal = !area.Name().empty() && area.Name()[0] == 'A';
        const bool boss = !area.Name().empty() && area.Name()[0] == 'B';
        for (int l = 0; l < area.ChildCount() && _problem.empty(); ++l) {
            engine::Node& listNode = *area.GetChild(l);
            auto list = std::make_shared<ZoneTemplateInfoList>();
            const std::string listName = area.Name() + listNode.Name();
            // The list is recorded before its templates are read. An empty list therefore still
            // gets an entry, and a list cut short by a problem stays with the zones finished so
            // far. Names and InfoLists grow together, so one index serves both.
            if (normal || boss) {
                Datas.Names.push_back(listName);
                Datas.InfoLists.push_back(list);
            }
            if (boss) {
                BossDatas.Names.push_back(listName);
                // The same shared pointer goes into both records, so zones appended further down
                // appear in each.
                BossDatas.InfoLists.push_back(list);
            }
            for (int t = 0; t < listNode.ChildCount(); ++t) {
                engine::Node& templateNode = *listNode.GetChild(t);
                const std::optional<int> id = DecimalName(templateNode.Name());
                if (!id) {
                    stop(templateNode, "is not a decimal integer");
                    break;
                }
                engine::Node* covers = Child(templateNode, "covers");
                engine::Node* points = Child(templateNode, "points");
                if (!covers || !points) {
                    stop(templateNode, covers ? "has no \"points\"" : "has no \"covers\"");
                    break;
                }
                auto info = std::make_shared<ZoneTemplateInfo>();
                info->Id = *id;
                // Uses the node's name, not the parsed number: template "03" in list "F2" of area
                // "A1" gets Id 3 and AFName "A1F2_03".
                info->AFName = listName + "_" + templateNode.Name();
                templateNode.SetActive(true);

                // Switchers is engaged even without a "switchers" node and is then an empty list,
                // whereas ViewerPoints below stays unset without a "viewers" node. Readers can
                // tell the two cases apart only for viewers.
                info->Switchers.emplace();
                if (engine::Node* switchers = Child(templateNode, "switchers")) {
                    for (int i = 0; i < switchers->ChildCount(); ++i) {
                        engine::Node* child = switchers->GetChild(i);
                        if (auto* switcher = child->GetComponent<CameraSwitcher>())
                            info->Switchers->emplace_back(switcher);
                        // Switched off even when the child carries no CameraSwitcher and was not
                        // recorded.
                        child->SetActive(false);
                    }
                }
                for (int i = 0; i < covers->ChildCount() && _problem.empty(); ++i) {
                    engine::Node* child = covers->GetChild(i);
                    auto* cover = child->GetComponent<Cover>();
                    // Both components are needed; when both are missing, the error names the
                    // Cover.
                    if (!cover || !child->GetComponent<engine::BoxCollider>()) {
                        stop(*child, cover ? "has no BoxCollider" : "has no Cover");
                        break;
                    }
                    info->Covers.emplace_back(cover);
                    child->SetActive(false);
                }
                // The break above leaves only the covers loop, so this second one is needed to
                // leave the template loop before an incomplete zone is stored.
                if (!_problem.empty()) break;
                for (int i = 0; i < points->ChildCount(); ++i) {
                    engine::Node* child = points->GetChild(i);
                    ClassifyPoint(*info, child);
                    child->SetActive(false);
                }
                if (engine::Node* viewers = Child(templateNode, "viewers")) {
                    info->ViewerPoints.emplace();
                    for (int i = 0; i < viewers->ChildCount(); ++i)
                        info->ViewerPoints->emplace_back(viewers->GetChild(i));
                    // Only the parent is switched off here; the viewer nodes keep their own active
                    // flags, unlike covers and points, which are switched off one by one.
                    viewers->SetActive(false);
                }
                // Reached only once the template has been read in full, so a template that stopped
                // the rebuild is missing from its list, although some of its nodes may already
                // have been switched.
                list->Infos.push_back(std::move(info));
            }
        }
    }
    // Counts lists, not zones.
    engine::Log::Debug("Datas count: {}", Datas.InfoLists.size());
    engine::Log::Debug("BossDatas count: {}", BossDatas.InfoLists.size());
}

// Undoes the hiding done by the rebuild, viewers included, and leaves the records alone. The next
// ResetPointData hides the nodes again.
void ScenePointHandler::ShowPoints() {
    ActivateAll(*GetNode());
}

}  // namespace game
