/*
 * Cross-checks the game's static tables and constants: ids must exist in the tables they point to,
 * templates and scenes must load, sums must fit an int, and texts need translations. One Checker
 * is handed by reference through free functions, which look rows up in GameDataManager and turn a
 * failure into a report line and a count. Map checks also read the map's anchor template, whose
 * node names the spawn, unit and connection tables must use. A finding does not stop the run, but
 * unloaded tables end it at once, so loading has to come first.
 */
#include "game/data/DataCheck.h"

#include <climits>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resource/Resources.h"
#include "game/core/DataLoadException.h"
#include "game/core/Texts.h"
#include "game/data/ActiveSkillInfo.h"
#include "game/data/ActorInfo.h"
#include "game/data/AssignEnemyAnchor.h"
#include "game/data/BattleIntervene.h"
#include "game/data/BattleRandomEventInfo.h"
#include "game/data/BigMapInfo.h"
#include "game/data/BigMapUnlockReward.h"
#include "game/data/BuffData.h"
#include "game/data/EnemySpawnInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/GuideStaticData.h"
#include "game/data/QAndAEventInfo.h"
#include "game/data/QuestsStaticData.h"
#include "game/data/RewardInfo.h"
#include "game/data/RoleEquipInfo.h"
#include "game/data/StaticDatas.h"
#include "game/data/SuperFireInfo.h"
#include "game/data/TalentInfo.h"
#include "game/data/UnitInfo.h"
#include "game/data/WeaponInfo.h"
#include "game/data/WeaponWidgetInfo.h"

namespace game {

namespace {

// Weapon id of the explosive barrel's explosion.
constexpr int kExplosiveBarrelWeaponId = 667;

// What a map's anchor template declares: area keys (area node + list node), zone names
// (area key + "_" + template node) and every node name (anchor ids).
struct AnchorTemplate {
    // Filled from area nodes whose name starts with A or B. An area "A1" with a list node "North"
    // gives the key "A1North".
    std::set<std::string> areas;
    // Continues the area key: a template node "Z" under the list "North" of area "A1" gives
    // "A1North_Z".
    std::set<std::string> zones;
    // Holds names from the whole tree, whatever the area's first letter, because anchors are
    // looked up by name alone and not by their place in the tree.
    std::set<std::string> nodes;
};

// A missing or non-string name gives an empty string. A node that is not an object gives the same,
// since find on such a JSON value returns end().
std::string NodeName(const nlohmann::json& node) {
    auto it = node.find("name");
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Returns a reference so that no subtree is copied. The fallback array is static for that reason:
// a local one would be gone before the caller's loop read it. The node passed in has to outlive
// the result.
const nlohmann::json& Children(const nlohmann::json& node) {
    static const nlohmann::json kNone = nlohmann::json::array();
    auto it = node.find("children");
    return it != node.end() && it->is_array() ? *it : kNone;
}

// Walks the tree depth first, starting with the node itself, so the root's own name is collected
// too. The set folds equal names together, so a name used twice in a template looks the same as
// one used once.
void CollectNames(const nlohmann::json& node, std::set<std::string>& names) {
    if (!node.is_object()) return;
    names.insert(NodeName(node));
    for (const auto& child : Children(node)) CollectNames(child, names);
}

AnchorTemplate ReadAnchorTemplate(const nlohmann::json& root) {
    AnchorTemplate anchors;
    // The whole tree is collected before the loop below filters by area, so anchors under areas
    // with other initials still count as declared.
    CollectNames(root, anchors.nodes);
    for (const auto& area : Children(root)) {
        std::string areaName = NodeName(area);
        // Unnamed areas and those with another first letter contribute neither area nor zone keys,
        // so a table that names one of them is reported.
        if (areaName.empty() || (areaName[0] != 'A' && areaName[0] != 'B')) continue;
        for (const auto& list : Children(area)) {
            std::string key = areaName + NodeName(list);
            anchors.areas.insert(key);
            // Zones are the direct children of a list node; anything deeper is reachable only
            // through the set of node names.
            for (const auto& zone : Children(list)) anchors.zones.insert(key + "_" + NodeName(zone));
        }
    }
    return anchors;
}

// The anchor template at a path (null when the file is missing or no template), parsed again only when its
// text changed since it was last parsed. The entry stays valid until its file changes.
const AnchorTemplate* ParsedAnchors(const std::string& path) {
    struct Parsed {
        std::string text;
        std::optional<AnchorTemplate> anchors;
    };
    // Lives as long as the process, so a later check of unchanged files skips the parse. The
    // returned pointers point into this map; std::map keeps its elements in place when others are
    // added, so parsing one template does not disturb a pointer to another.
    static std::map<std::string, Parsed> parsed;
    // The text is read on every call, since comparing it is how a changed file is noticed. A
    // missing file returns null here without touching an entry parsed earlier.
    std::optional<std::string> text = engine::Resources::LoadText(path);
    if (!text) return nullptr;
    Parsed& entry = parsed[path];
    // A new entry starts with empty text, which the second test treats as not parsed yet.
    if (entry.text != *text || entry.text.empty()) {
        std::optional<nlohmann::json> root = engine::Resources::LoadJson(path);
        // Dropping the old template first means that a file which no longer parses to an object
        // gives null instead of names from its former content.
        entry.anchors.reset();
        if (root && root->is_object()) entry.anchors = ReadAnchorTemplate(*root);
        entry.text = std::move(*text);
    }
    return entry.anchors ? &*entry.anchors : nullptr;
}

// Collects the findings of one run. The small methods each know which table an id belongs to, so
// callers pass only the id and where it was found: table, row key and field. Nothing here throws
// or stops on a finding; callers carry on and read the total at the end.
class Checker {
public:
    // Keeps a reference to the stream, so the stream must outlive the checker.
    explicit Checker(std::ostream& out) : out_(out) {}

    int Count() const { return count_; }

    // Every finding made through the checker ends here, which keeps the count equal to the number
    // of lines written. A line reads, for example, "Datas/BuffData, 12, AdditionalBuffIds[0]: buff
    // 99 does not exist".
    void Problem(const std::string& table, const std::string& key, const std::string& field,
                 const std::string& problem) {
        out_ << table << ", " << key << ", " << field << ": " << problem << "\n";
        ++count_;
    }

    // Works on any container with find and end that is keyed by id. Only the presence of the key
    // is tested; the value stored under it is not looked at.
    template <typename Dic>
    void Id(const Dic& dic, int id, const std::string& what, const std::string& table, const std::string& key,
            const std::string& field) {
        if (dic.find(id) == dic.end())
            Problem(table, key, field, what + " " + std::to_string(id) + " does not exist");
    }

    // A weapon id has to exist in both variants, because the tables that name it are not tied to
    // one of them. An id missing from both loaded tables therefore gives two findings, each naming
    // its own variant.
    void Weapon(int id, const std::string& table, const std::string& key, const std::string& field) {
        InVariant(GameDataManager::weaponInfosA, "Datas/Weapons_A", "weapon", id, table, key, field);
        InVariant(GameDataManager::weaponInfosB, "Datas/Weapons_B", "weapon", id, table, key, field);
    }

    // Dereferences the actor table without a test, so it may run only after CheckData has seen
    // that the table is loaded.
    void Actor(int id, const std::string& table, const std::string& key, const std::string& field) {
        Id(*GameDataManager::ActorInfos, id, "actor", table, key, field);
    }

    void Buff(int id, const std::string& table, const std::string& key, const std::string& field) {
        Id(GameDataManager::BuffDataDic, id, "buff", table, key, field);
    }

    void Widget(int id, const std::string& table, const std::string& key, const std::string& field) {
        Id(GameDataManager::WeaponWidgetDic, id, "attachment", table, key, field);
    }

    // Like weapons, level-up rewards come in two variants and the id must be found in each one
    // that is loaded.
    void Reward(int id, const std::string& table, const std::string& key, const std::string& field) {
        InVariant(GameDataManager::levelUpRewardsA, "Datas/LevelUpRewardInfo_A", "reward", id, table, key,
                  field);
        InVariant(GameDataManager::levelUpRewardsB, "Datas/LevelUpRewardInfo_B", "reward", id, table, key,
                  field);
    }

    // The anchor template at a path, looked up once per check however many maps share it.
    const AnchorTemplate* Anchors(const std::string& path) {
        // A null result is cached as well, so a missing template shared by several maps is looked
        // up once, while each of those maps still gets its own finding.
        auto cached = anchors_.find(path);
        if (cached == anchors_.end()) cached = anchors_.emplace(path, ParsedAnchors(path)).first;
        return cached->second;
    }

    // The template path goes into the message because the same table row can be checked against
    // the templates of several maps, and the row alone would not tell which one lacks the name.
    void Name(const std::set<std::string>& names, const std::string& name, const std::string& what,
              const std::string& templatePath, const std::string& table, const std::string& key,
              const std::string& field) {
        if (names.count(name) == 0) {
            Problem(table, key, field, what + " '" + name + "' is not declared in " + templatePath);
        }
    }

private:
    // The two row types spell their id field differently; these overloads let the one InVariant
    // template serve both. A further row type needs its own overload before it can be passed
    // there.
    static int RowId(const WeaponInfo& weapon) { return weapon.ID; }
    static int RowId(const RewardInfo& reward) { return reward.Id; }

    // Reports `id` when the loaded table of one variant has no row with it (an absent table reports nothing).
    template <typename T>
    void InVariant(const std::optional<DataTable<T>>& rows, const std::string& variant,
                   const std::string& what, int id, const std::string& table, const std::string& key,
                   const std::string& field) {
        if (!rows) return;
        // A linear scan over the rows, since this looks at each variant's own table and not at a
        // dictionary by id. Null rows are passed over, and the first match ends the search, so
        // duplicate ids go unnoticed here.
        for (const auto& row : *rows) {
            if (row && RowId(*row) == id) return;
        }
        Problem(table, key, field, what + " " + std::to_string(id) + " does not exist in " + variant);
    }

    std::ostream& out_;
    int count_ = 0;
    // Looked up once per check, so an entry cannot change under the check.
    std::map<std::string, const AnchorTemplate*> anchors_;
};

// Builds the field label of a list element: ("BuffIds", 2) gives "BuffIds[2]". An empty field name
// gives just "[2]", which is used where the row itself is the list.
std::string Index(const std::string& field, size_t i) {
    return field + "[" + std::to_string(i) + "]";
}

// A weapon reward names a weapon; a buff kind names what it acts on in the same field.
void CheckRewardTargets(Checker& check, const std::optional<DataTable<RewardInfo>>& rewards,
                        const std::string& table) {
    if (!rewards) return;
    for (const auto& reward : *rewards) {
        if (!reward) continue;
        std::string key = std::to_string(reward->Id);
        int target = reward->WeaponId;
        // The type is decided first and the loop moves on, so a weapon reward's BuffType is never
        // consulted. For other rewards the buff kind alone decides which table the target must be
        // in.
        if (reward->Type == RewardType::Weapon) {
            check.Weapon(target, table, key, "WeaponId");
            continue;
        }
        switch (reward->BuffType) {
            case BuffType::AttachBuff:
            case BuffType::TriggerBuff:
            case BuffType::AddCanAddToOtherBuff:
            case BuffType::AddCanAddToOtherBuffIncludeMirroe:
                check.Buff(target, table, key, "WeaponId");
                break;
            case BuffType::Drone:
                check.Actor(target, table, key, "WeaponId");
                break;
            case BuffType::OneGrenade:
            case BuffType::FillUpGrenade:
                check.Weapon(target, table, key, "WeaponId");
                break;
            case BuffType::ActiveSkill:
                check.Id(GameDataManager::ActiveSkillInfoDic, target, "active skill", table, key, "WeaponId");
                break;
            // The remaining buff kinds are not checked: their WeaponId is not taken as a reference
            // to another table.
            default:
                break;
        }
    }
}

// The formulas saturate at the int range rather than overflow; a value that reaches it gives wrong bars,
// magazines and prices, so it is a data error.
void CheckWeaponRanges(Checker& check, const WeaponInfo& weapon, const std::string& table,
                       const std::string& key) {
    // The sums are made in long long so that a value past the int range is still exact when it is
    // compared. The same arithmetic in int would overflow before this test could see it.
    auto beyond = [](long long value) { return value > INT_MAX || value < INT_MIN; };
    // The cast comes before the subtraction, so an empty library gives -1 and not a huge unsigned
    // number.
    const long long steps = static_cast<long long>(StaticDatas::WeaponLevelStarLibrary.size()) - 1;
    // At the last step the magazine is twice its base size. With MagazineSize 30 and six library
    // entries, steps is 5 and the result is 30 + 5 * 30 / 5 = 60. With one entry or none the extra
    // term is 0, which also keeps the division from having a zero divisor.
    const long long magazine = weapon.MagazineSize + (steps > 0 ? steps * weapon.MagazineSize / steps : 0);
    // A weapon without an attachment bonus falls back to a default one, so the range tests below
    // run for it in the same way.
    const auto bonus =
        GameDataManager::GetAttachmentBonus(weapon.ID).value_or(GameDataManager::AttachmentBonus{});
    if (beyond(magazine + bonus.capacity)) {
        check.Problem(table, key, "MagazineSize",
                      "the magazine at the top star with the largest attachments is " +
                          std::to_string(magazine + bonus.capacity) + ", beyond the int range");
    }
    // Unlike the magazine, the reserve does not grow with the star here; just the base value and
    // the attachment bonus are added. The cast widens the sum before it is made.
    const long long inventory = static_cast<long long>(weapon.BulletInventory) + bonus.inventory;
    if (beyond(inventory)) {
        check.Problem(table, key, "BulletInventory",
                      "the reserve with the largest attachments is " + std::to_string(inventory) +
                          ", beyond the int range");
    }
    // The highest level is tested alone, as the point where attack and price are expected to be
    // greatest.
    const int top = StaticDatas::WeaponLevelMax;
    // These two saturate inside the formula: reaching the int maximum is taken as having gone past it.
    if (weapon.GetLevelAttack(true, top) == INT_MAX || weapon.GetLevelUpPrice(true, top) == INT_MAX) {
        check.Problem(
            table, key, "Attack",
            "the attack or level-up price at level " + std::to_string(top) + " goes beyond the int range");
    }
}

// Whether a template node (or one below it) carries a component of one of the type names.
bool HasComponentOf(const nlohmann::json& node, std::initializer_list<std::string_view> types) {
    // Looks at the node's own components first, then descends. Entries that are malformed, such as
    // a component without a string type, are passed over without a finding, so they simply do not
    // count as a match.
    if (auto components = node.find("components"); components != node.end() && components->is_array()) {
        for (const auto& component : *components) {
            if (!component.is_object()) continue;
            auto type = component.find("type");
            if (type == component.end() || !type->is_string()) continue;
            // Taken by reference to avoid copying the string for each component. The comparison is
            // exact, including case: "Gun" does not match "gun" or "GunView".
            const std::string& name = type->get_ref<const std::string&>();
            for (std::string_view wanted : types)
                if (name == wanted) return true;
        }
    }
    if (auto children = node.find("children"); children != node.end() && children->is_array()) {
        for (const auto& child : *children) {
            // The first match anywhere below ends the search, so a gun nested deep in the template
            // counts as much as one on the root.
            if (child.is_object() && HasComponentOf(child, types)) return true;
        }
    }
    return false;
}

void CheckWeapons(Checker& check, const std::optional<DataTable<WeaponInfo>>& weapons,
                  const std::string& table) {
    // A variant that is not loaded is left out without a finding. This is called once for each
    // variant, and the table name passed in tells their findings apart.
    if (!weapons) return;
    for (const auto& weapon : *weapons) {
        if (!weapon) continue;
        std::string key = std::to_string(weapon->ID);
        CheckWeaponRanges(check, *weapon, table, key);
        for (size_t i = 0; i < weapon->BuffIds.size(); ++i)
            check.Buff(weapon->BuffIds[i], table, key, Index("BuffIds", i));
        for (size_t i = 0; i < weapon->SlotInfos.size(); ++i) {
            int widget = weapon->SlotInfos[i].DefaultWidgetId;
            // A default of 0 means the slot starts without an attachment, so it is not looked up.
            if (widget != 0) check.Widget(widget, table, key, Index("SlotInfos", i) + ".DefaultWidgetId");
        }
        // The star goes into the field label, so a bad buff listed for star 3 is reported under
        // "WeaponStarBuffsDic.3".
        for (const auto& [star, buffs] : weapon->WeaponStarBuffsDic) {
            for (int buff : buffs) check.Buff(buff, table, key, "WeaponStarBuffsDic." + std::to_string(star));
        }
        for (const auto& [star, widget] : weapon->WeaponStarWidgetsDic) {
            check.Widget(widget, table, key, "WeaponStarWidgetsDic." + std::to_string(star));
        }
        // The weapon slots spawn the weapon's object from its template and drive its gun or melee weapon;
        // the throwable slot (a record with a capacity of its own) spawns hand models the motor throws, which
        // need a grenade (a smoke or toxic grenade is one).
        if (weapon->PrefabName.empty()) continue;
        const std::string path = std::string(Texts::WeaponPath) + weapon->PrefabName;
        std::optional<nlohmann::json> json = engine::Resources::LoadJson(path);
        // The three outcomes exclude one another: a template that does not load gets one finding
        // and is not searched for components, since there is no object to search.
        if (!json || !json->is_object()) {
            check.Problem(table, key, "PrefabName", "template '" + path + "' does not exist");
        } else if (weapon->ThrowItemMaxCount > 0) {
            // ThrowItemMaxCount alone decides which components are wanted. With a count of 3, a
            // template holding only a Gun is reported; with 0, the same template passes and one
            // holding only a Grenade is reported.
            if (!HasComponentOf(*json, {"Grenade", "SmokeGrenade", "ToxicGrenade"}))
                check.Problem(table, key, "PrefabName",
                              "template '" + path + "' of a throwable (ThrowItemMaxCount " +
                                  std::to_string(weapon->ThrowItemMaxCount) + ") has no Grenade");
        } else if (!HasComponentOf(*json, {"Gun", "Melee"})) {
            check.Problem(table, key, "PrefabName", "template '" + path + "' has no Gun or Melee");
        }
    }
}

// Checks the actors of a list of placements. It is a template because the lists it is given differ
// in type; DataCheck::Row turns an element into a pointer, and null ones are skipped. The anchors
// are not looked at here, since they depend on the map and are left to CheckPlacements.
template <typename List>
void CheckAnchors(Checker& check, const List& anchors, const std::string& table, const std::string& key,
                  const std::string& field) {
    for (size_t i = 0; i < anchors.size(); ++i) {
        if (const AssignEnemyAnchor* anchor = DataCheck::Row(anchors[i])) {
            check.Actor(anchor->ActorId, table, key, Index(field, i) + ".ActorId");
        }
    }
}

void CheckSpawnInfos(Checker& check) {
    const std::string table = "Datas/SpawnInfos";
    for (const auto& [listId, waves] : *GameDataManager::EnemySpawnInfos) {
        for (size_t w = 0; w < waves.size(); ++w) {
            // A null wave is skipped but still takes up its index, so the key "5[2]" means the
            // third entry of list 5 as it stands in the table.
            if (!waves[w]) continue;
            const EnemySpawnInfo& wave = *waves[w];
            std::string key = std::to_string(listId) + "[" + std::to_string(w) + "]";
            // Only the keys are actor ids. The weights are not checked, and the label has no index
            // because the message already holds the id.
            for (const auto& [actor, weight] : wave.EnemyProbDic)
                check.Actor(actor, table, key, "EnemyProbDic");
            for (const auto& [actor, weight] : wave.PresetEnemyProbDic) {
                check.Actor(actor, table, key, "PresetEnemyProbDic");
            }
            CheckAnchors(check, wave.FixedPresetEnemys, table, key, "FixedPresetEnemys");
            CheckAnchors(check, wave.FixedReserveEnemys, table, key, "FixedReserveEnemys");
            // Groups are lists within a list, so their labels carry two indices, such as
            // "AssignEnemyAnchors[1][0].ActorId".
            for (size_t g = 0; g < wave.AssignEnemyAnchors.size(); ++g) {
                CheckAnchors(check, wave.AssignEnemyAnchors[g], table, key, Index("AssignEnemyAnchors", g));
            }
        }
    }
}

// The meaning of a reward's Id depends on its Type, so each type is looked up in its own table.
// Types that are not listed in the switch pass unchecked.
void CheckQuestRewards(Checker& check, const QuestsStaticData& quest) {
    const std::string table = "Datas/QuestsStaticData";
    const std::string key = std::to_string(quest.Id);
    for (size_t i = 0; i < quest.OpenOtherIds.size(); ++i) {
        check.Id(GameDataManager::QuestsStaticDataDic, quest.OpenOtherIds[i], "quest", table, key,
                 Index("OpenOtherIds", i));
    }
    for (size_t i = 0; i < quest.Rewards.size(); ++i) {
        const QuestRewardInfo& reward = quest.Rewards[i];
        const std::string field = Index("Rewards", i) + ".Id";
        switch (reward.Type) {
            case RewardType::Weapon:
                check.Weapon(reward.Id, table, key, field);
                break;
            case RewardType::RoleEquip: {
                // Equipment is found by id and then by quality, and both must exist. The end test
                // has to come first, because the quality lookup reads through the iterator.
                auto equip = GameDataManager::RoleEquipDicByQuality.find(reward.Id);
                if (equip == GameDataManager::RoleEquipDicByQuality.end() ||
                    equip->second.count(reward.Quality) == 0) {
                    check.Problem(table, key, field,
                                  "equipment " + std::to_string(reward.Id) + " of quality " +
                                      std::to_string(reward.Quality) + " does not exist");
                }
                break;
            }
            case RewardType::WeaponWidget:
                check.Widget(reward.Id, table, key, field);
                break;
            case RewardType::Material:
                check.Id(GameDataManager::EquipLevelUpItemDic, reward.Id, "material", table, key, field);
                break;
            case RewardType::Box:
                // Chests are the diamond (0), low (1) and high (2) ones; any other kind grants nothing.
                if (reward.Id < 0 || reward.Id > 2)
                    check.Problem(table, key, field,
                                  "chest kind " + std::to_string(reward.Id) + " does not exist");
                break;
            default:
                break;
        }
    }
}

// Random events offer level-up rewards and ask questions; questions and intervention rules name rewards
// (or, for spawn weights, actors).
void CheckBattleEvents(Checker& check) {
    for (const auto& event : *GameDataManager::BattleRandomEventInfos) {
        if (!event) continue;
        const std::string table = "Datas/BattleRandomEventInfo";
        const std::string key = std::to_string(event->Id);
        for (const auto& [reward, weight] : event->ChooseOneItemIdProbs)
            check.Reward(reward, table, key, "ChooseOneItemIdProbs");
        for (size_t i = 0; i < event->QAndARandomEventIds.size(); ++i) {
            check.Id(GameDataManager::QAndAEventInfoDic, event->QAndARandomEventIds[i], "question", table,
                     key, Index("QAndARandomEventIds", i));
        }
    }
    for (const auto& question : *GameDataManager::QAndAEventInfos) {
        if (!question) continue;
        const std::string key = std::to_string(question->Id);
        // An answer with item 0 gives no reward and is not looked up. The same holds for the other
        // answer, and the two are tested independently.
        if (question->ItemIdYes != 0)
            check.Reward(question->ItemIdYes, "Datas/QAndAEventInfo", key, "ItemIdYes");
        if (question->ItemIdNo != 0)
            check.Reward(question->ItemIdNo, "Datas/QAndAEventInfo", key, "ItemIdNo");
    }
    for (const auto& rule : *GameDataManager::BattleInterveneDatas) {
        if (!rule) continue;
        const std::string key = std::to_string(rule->Id);
        for (size_t i = 0; i < rule->InterveneRewards.size(); ++i) {
            const InterveneReward& effect = rule->InterveneRewards[i];
            const std::string field = Index("InterveneRewards", i) + ".RewardId";
            // RewardId is read according to the effect's kind: a level-up reward for the first
            // two, an actor for spawn weights. For other kinds it is not treated as an id, so
            // nothing is looked up.
            if (effect.RewardType == RewardType::BattleShopRewardProb ||
                effect.RewardType == RewardType::AddSkillSilent) {
                check.Reward(effect.RewardId, "Datas/BattleInterveneData", key, field);
            } else if (effect.RewardType == RewardType::EnemySpawnProb) {
                check.Actor(effect.RewardId, "Datas/BattleInterveneData", key, field);
            }
        }
    }
}

// Buffs that chain other buffs, and the buffs of active skills.
void CheckBuffsAndSkills(Checker& check) {
    for (const auto& buff : *GameDataManager::BuffDatas) {
        if (!buff) continue;
        for (size_t i = 0; i < buff->AdditionalBuffIds.size(); ++i) {
            check.Buff(buff->AdditionalBuffIds[i], "Datas/BuffData", std::to_string(buff->Id),
                       Index("AdditionalBuffIds", i));
        }
        // An actor summon spawns the actor its value names.
        if (buff->AffectType == BuffType::Summon && buff->SummonType == SummonType::Actor)
            check.Actor(buff->AffectValue, "Datas/BuffData", std::to_string(buff->Id), "AffectValue");
    }
    // Adds up in long long so that a total past the int range can be seen and printed as it is.
    long long trainingLevels = 0;
    for (const auto& talent : *GameDataManager::Talents) {
        // Only talents whose type has the value 0 are counted. Changing the order of that enum
        // would change which talents are summed here.
        if (talent && static_cast<int>(talent->TalentType) == 0) trainingLevels += talent->MaxLevel;
    }
    if (trainingLevels > INT_MAX || trainingLevels < INT_MIN) {
        // The finding belongs to the sum and not to a single row, so the key is a dash.
        check.Problem("Datas/TalentInfo", "-", "MaxLevel",
                      "the training talents' levels add up to " + std::to_string(trainingLevels) +
                          ", beyond the int range");
    }
    // The study kinds that attach a buff to the player name it in their count.
    for (const auto& [id, talent] : GameDataManager::TalentStudyDic) {
        if (!talent) continue;
        // For these three kinds Count holds a buff id and not an amount. Any new study kind that
        // attaches a buff through Count has to be added here, or its id goes unchecked.
        if (talent->BuffType == BuffType::StudyHp || talent->BuffType == BuffType::StudySkill ||
            talent->BuffType == BuffType::StudyBattery) {
            check.Buff(talent->Count, "Datas/TalentInfo", std::to_string(id), "Count");
        }
    }
    for (const auto& skill : *GameDataManager::ActiveSkillInfos) {
        if (!skill) continue;
        std::string key = std::to_string(skill->Id);
        for (size_t i = 0; i < skill->BuffIds.size(); ++i) {
            check.Buff(skill->BuffIds[i], "Datas/ActiveSkillInfo", key, Index("BuffIds", i));
        }
        // 0 stands for no passive buff, whereas the entries of BuffIds above are all looked up,
        // zeros included.
        if (skill->PassiveBuffId != 0)
            check.Buff(skill->PassiveBuffId, "Datas/ActiveSkillInfo", key, "PassiveBuffId");
    }
}

// Equipment rows name their buffs, materials and growth row; attachments their weapons and buffs.
void CheckEquipment(Checker& check) {
    for (const auto& equip : *GameDataManager::RoleEquipInfos) {
        if (!equip) continue;
        // Several rows can share an id and differ in quality, so the key joins both: "12/3" is
        // equipment 12 of quality 3.
        std::string key = std::to_string(equip->Id) + "/" + std::to_string(equip->Quality);
        for (size_t i = 0; i < equip->BuffId.size(); ++i) {
            // Equipment buffs have a dictionary of their own, apart from the one used for weapon
            // and attachment buffs. An id that exists in just one of them is valid only there.
            check.Id(GameDataManager::EquipBuffDic, equip->BuffId[i], "equipment buff", "Datas/RoleEquipInfo",
                     key, Index("BuffId", i));
        }
        check.Id(GameDataManager::EquipLevelUpItemDic, equip->LevelUpCostId, "material",
                 "Datas/RoleEquipInfo", key, "LevelUpCostId");
        if (GameDataManager::EquipGrowFactorDic.count(equip->Type) == 0) {
            check.Problem("Datas/RoleEquipInfo", key, "Type",
                          "no growth row for part type " + std::to_string(static_cast<int>(equip->Type)));
        }
    }
    for (const auto& widget : *GameDataManager::WeaponWidgetInfos) {
        if (!widget) continue;
        std::string key = std::to_string(widget->Id);
        for (size_t i = 0; i < widget->UsableWeapon.size(); ++i) {
            check.Weapon(widget->UsableWeapon[i], "Datas/WeaponWidgetInfo", key, Index("UsableWeapon", i));
        }
        for (size_t i = 0; i < widget->BuffId.size(); ++i) {
            check.Buff(widget->BuffId[i], "Datas/WeaponWidgetInfo", key, Index("BuffId", i));
        }
        // A sight's first zoom is the scope id of the gun carrying it (0 and below: no scope).
        if (widget->Type == WepaonWidgetType::Sight && !widget->Zoom.empty() && widget->Zoom[0] >= 1 &&
            StaticDatas::ScopeInfos.count(widget->Zoom[0]) == 0) {
            check.Problem(
                "Datas/WeaponWidgetInfo", key, "Zoom[0]",
                "scope " + std::to_string(widget->Zoom[0]) + " does not exist in StaticDatas.ScopeInfos");
        }
    }
}

// Reward ids listed per map id and per count.
void CheckAssignedRewards(Checker& check, const OrderedMap<int, OrderedMap<int, std::vector<int>>>& dic,
                          const std::string& table) {
    // Two levels of keys lead to each reward list. The outer id becomes the row key and the count
    // becomes the field, so a bad reward under id 3, count 10 is reported as "3, 10".
    for (const auto& [id, byCount] : dic) {
        for (const auto& [count, rewards] : byCount) {
            for (int reward : rewards) check.Reward(reward, table, std::to_string(id), std::to_string(count));
        }
    }
}

// The tables a big map points into: unlock rewards, special attacks, summons, boss groups and the
// per-map reward lists.
void CheckMapTables(Checker& check) {
    const auto& unlocks = *GameDataManager::BigMapUnlockRewards;
    for (size_t m = 0; m < unlocks.size(); ++m) {
        if (!unlocks[m]) continue;
        // These rows are identified by their position, which is also how CheckMaps pairs them with
        // maps. Inserting a row in the middle shifts the pairing of those after it.
        std::string key = std::to_string(m);
        for (size_t i = 0; i < unlocks[m]->Skills.size(); ++i) {
            check.Reward(unlocks[m]->Skills[i], "Datas/BigMapUnlockRewardInfo", key, Index("Skills", i));
        }
        for (size_t i = 0; i < unlocks[m]->WeaponWidgets.size(); ++i) {
            check.Widget(unlocks[m]->WeaponWidgets[i].WeaponWidgetId, "Datas/BigMapUnlockRewardInfo", key,
                         Index("WeaponWidgets", i) + ".WeaponWidgetId");
        }
    }
    for (const auto& superFire : *GameDataManager::SuperFireInfos) {
        if (!superFire) continue;
        // A summoning special attack spawns the actor its `WeaponId` names; a bombardment fires the weapon.
        std::string key = std::to_string(superFire->Id);
        // The one field WeaponId points to two different tables, so the type has to be tested
        // before the lookup. Every type other than Summon is treated as firing a weapon.
        if (superFire->Type == SuperFireType::Summon) {
            check.Actor(superFire->WeaponId, "Datas/SuperFireInfo", key, "WeaponId");
        } else {
            check.Weapon(superFire->WeaponId, "Datas/SuperFireInfo", key, "WeaponId");
        }
    }
    for (const auto& [id, actors] : *GameDataManager::SummonIdsByBigMap) {
        // The list has no field name of its own, so the label is just the index, such as "[0]".
        for (size_t i = 0; i < actors.size(); ++i)
            check.Actor(actors[i], "Datas/SummonIdsByBigMap", std::to_string(id), Index("", i));
    }
    for (const auto& [id, anchors] : *GameDataManager::BossGroupInfos) {
        CheckAnchors(check, anchors, "Datas/BossGroup", std::to_string(id), "");
    }
    CheckAssignedRewards(check, *GameDataManager::AssignLevelupRewardInfoDic,
                         "Datas/AssignLevelUpRewardInfo");
    CheckAssignedRewards(check, *GameDataManager::AssignBattleShopRewardInfoDic,
                         "Datas/AssignBattleShopRewardInfo");
}

// Runs the checks that need no anchor template. They are independent of one another, so their
// order decides only the order of the report lines. The tables dereferenced here must be loaded,
// which CheckData tests for before calling.
void CheckTables(Checker& check) {
    for (const auto& [id, actor] : *GameDataManager::ActorInfos) {
        // An actor with weapon 0 carries none and is not looked up.
        if (actor && actor->WeaponId != 0)
            check.Weapon(actor->WeaponId, "Datas/Actors", std::to_string(id), "WeaponId");
        // The battle spawns a character from the template its record names under the avatar folder.
        if (actor && !actor->Prefab.empty()) {
            const std::string path = std::string(Texts::AvatarPath) + actor->Prefab;
            std::optional<nlohmann::json> json = engine::Resources::LoadJson(path);
            if (!json || !json->is_object())
                check.Problem("Datas/Actors", std::to_string(id), "Prefab",
                              "template '" + path + "' does not exist");
        }
    }
    CheckWeapons(check, GameDataManager::weaponInfosA, "Datas/Weapons_A");
    CheckWeapons(check, GameDataManager::weaponInfosB, "Datas/Weapons_B");
    CheckRewardTargets(check, GameDataManager::levelUpRewardsA, "Datas/LevelUpRewardInfo_A");
    CheckRewardTargets(check, GameDataManager::levelUpRewardsB, "Datas/LevelUpRewardInfo_B");
    // Equipment buffs use the same row type as level-up rewards, so the same function checks their
    // targets.
    CheckRewardTargets(check, GameDataManager::EquipBuffInfos, "Datas/EquipBuffInfos");
    CheckBuffsAndSkills(check);
    CheckEquipment(check);
    CheckMapTables(check);
    for (const auto& quest : *GameDataManager::QuestsStaticDatas) {
        if (quest) CheckQuestRewards(check, *quest);
    }
    CheckBattleEvents(check);
    CheckSpawnInfos(check);
}

// Constants live in code, but they name rows of the data tables and go stale just as easily when a
// row is removed. For plain lists the id itself serves as the field, as there is no better label;
// for single values the field is the word "value".
void CheckConstants(Checker& check) {
    const std::string table = "StaticDatas";
    for (int id : StaticDatas::DefaultUnlockedWeaponIds)
        check.Weapon(id, table, "DefaultUnlockedWeaponIds", std::to_string(id));
    for (int id : StaticDatas::UFORewardWeaponIds)
        check.Weapon(id, table, "UFORewardWeaponIds", std::to_string(id));
    for (const auto& [slot, id] : StaticDatas::DefaultWeaponIdDic) {
        check.Weapon(id, table, "DefaultWeaponIdDic", std::to_string(slot));
    }
    for (size_t i = 0; i < StaticDatas::LoginRewards.size(); ++i) {
        if (!StaticDatas::LoginRewards[i]) continue;
        const RewardInfo& reward = *StaticDatas::LoginRewards[i];
        // Only weapon rewards are looked up; the other kinds of login reward are not checked here.
        if (reward.Type == RewardType::Weapon)
            check.Weapon(reward.WeaponId, table, "LoginRewards", Index("", i) + ".WeaponId");
    }
    for (int id : StaticDatas::DefaultBuffAttachedIds)
        check.Buff(id, table, "DefaultBuffAttachedIds", std::to_string(id));
    for (int id : StaticDatas::BattleShopFixedItemIds)
        check.Reward(id, table, "BattleShopFixedItemIds", std::to_string(id));
    check.Weapon(StaticDatas::DefualtGrenadeWeaponId, table, "DefualtGrenadeWeaponId", "value");
    check.Weapon(StaticDatas::BoomWeaponInfoId, table, "BoomWeaponInfoId", "value");
    check.Weapon(kExplosiveBarrelWeaponId, "ExplosiveBarrel", "weapon", "value");
    check.Actor(StaticDatas::DroneId, table, "DroneId", "value");
    check.Actor(StaticDatas::DefaultActorId, table, "DefaultActorId", "value");
    // The very first low chest gives this equipment at quality 0.
    auto first = GameDataManager::RoleEquipDicByQuality.find(StaticDatas::FirstLowChestWeaponId);
    // As with quest equipment, the id must be found before its qualities are read. Having the
    // equipment at another quality is not enough: quality 0 has to be present.
    if (first == GameDataManager::RoleEquipDicByQuality.end() || first->second.count(0) == 0) {
        check.Problem(table, "FirstLowChestWeaponId", "value",
                      "equipment " + std::to_string(StaticDatas::FirstLowChestWeaponId) +
                          " of quality 0 does not exist");
    }
}

template <typename List>
void CheckUnits(Checker& check, const List& units, const AnchorTemplate& anchors,
                const std::string& templatePath, const std::string& table, const std::string& key,
                const std::string& field) {
    for (size_t i = 0; i < units.size(); ++i) {
        const UnitInfo* unit = DataCheck::Row(units[i]);
        // A unit without an obstacle path is skipped, so its anchor may be missing from the
        // template without a finding.
        if (!unit || unit->ObstaclePath.empty()) continue;
        // Anchor ids are numbers in the tables but node names in the template, so the id is
        // compared as decimal text: 12 matches a node named "12" and not one named "012".
        check.Name(anchors.nodes, std::to_string(unit->AnchorId), "anchor", templatePath, table, key,
                   Index(field, i) + ".AnchorId");
    }
}

// Companion of CheckAnchors for the same rows: that one checks the actor once per table, this one
// checks the position against the template of each map that uses the row.
template <typename List>
void CheckPlacements(Checker& check, const List& placements, const AnchorTemplate& anchors,
                     const std::string& templatePath, const std::string& table, const std::string& key,
                     const std::string& field) {
    for (size_t i = 0; i < placements.size(); ++i) {
        if (!DataCheck::Row(placements[i])) continue;
        const AssignEnemyAnchor& placement = *DataCheck::Row(placements[i]);
        check.Name(anchors.nodes, std::to_string(placement.AnchorId), "anchor", templatePath, table, key,
                   Index(field, i) + ".AnchorId");
        // The area is optional, and an empty name is not looked up. When given, it must be an area
        // key, not a zone or a plain node name.
        if (!placement.BossAreaName.empty()) {
            check.Name(anchors.areas, placement.BossAreaName, "area", templatePath, table, key,
                       Index(field, i) + ".BossAreaName");
        }
    }
}

// The names a map's tables use that its anchor template must declare.
void CheckMapAnchors(Checker& check, const BigMapInfo& map, const AnchorTemplate& anchors,
                     const std::string& table, const std::string& key) {
    const std::string& path = map.SceneAnchorPath;
    // Empty names mean that the map does not use the feature. The start area is compared with area
    // keys, but the small boss's replacement is compared with zone keys, which have the template
    // node's name added.
    if (!map.AssignStartArea.empty())
        check.Name(anchors.areas, map.AssignStartArea, "area", path, table, key, "AssignStartArea");
    if (!map.ReplaceSmallBossAFName.empty()) {
        check.Name(anchors.zones, map.ReplaceSmallBossAFName, "zone", path, table, key,
                   "ReplaceSmallBossAFName");
    }
    CheckUnits(check, map.UnitInfos, anchors, path, table, key, "UnitInfos");
    auto connections = GameDataManager::AreaConnectionDic->find(map.ConnectionId);
    // A missing id is passed over silently here because CheckMap has already reported it; a second
    // finding would only repeat it. Boss groups and spawn lists below follow the same rule.
    if (connections != GameDataManager::AreaConnectionDic->end()) {
        std::string connectionKey = std::to_string(map.ConnectionId);
        // Both ends of a connection must be declared areas. The starting area is used as the field
        // for its targets too, so a finding shows which connection holds the bad name.
        for (const auto& [from, next] : connections->second) {
            check.Name(anchors.areas, from, "area", path, "Datas/AreaConnection", connectionKey, from);
            for (const auto& to : next)
                check.Name(anchors.areas, to, "area", path, "Datas/AreaConnection", connectionKey, from);
        }
    }
    auto units = GameDataManager::AreaUnits->find(map.UnitsId);
    // CheckMap accepts 0 as having no units, so for such a map finding nothing here is normal.
    if (units != GameDataManager::AreaUnits->end()) {
        std::string unitsKey = std::to_string(map.UnitsId);
        for (const auto& [zone, list] : units->second) {
            check.Name(anchors.zones, zone, "zone", path, "Datas/AreaUnits", unitsKey, zone);
            CheckUnits(check, list, anchors, path, "Datas/AreaUnits", unitsKey, zone);
        }
    }
    // A spawn list shared by two maps is checked once for each, against different templates. One
    // placement can therefore pass for one map and be reported for the other.
    auto waves = GameDataManager::EnemySpawnInfos->find(map.EnemiesId);
    if (waves != GameDataManager::EnemySpawnInfos->end()) {
        for (size_t w = 0; w < waves->second.size(); ++w) {
            if (!waves->second[w]) continue;
            const EnemySpawnInfo& wave = *waves->second[w];
            std::string waveKey = std::to_string(map.EnemiesId) + "[" + std::to_string(w) + "]";
            CheckPlacements(check, wave.FixedPresetEnemys, anchors, path, "Datas/SpawnInfos", waveKey,
                            "FixedPresetEnemys");
            CheckPlacements(check, wave.FixedReserveEnemys, anchors, path, "Datas/SpawnInfos", waveKey,
                            "FixedReserveEnemys");
            for (size_t g = 0; g < wave.AssignEnemyAnchors.size(); ++g) {
                CheckPlacements(check, wave.AssignEnemyAnchors[g], anchors, path, "Datas/SpawnInfos", waveKey,
                                Index("AssignEnemyAnchors", g));
            }
        }
    }
    for (int groupId : map.BossGroupIds) {
        auto group = GameDataManager::BossGroupInfos->find(groupId);
        if (group == GameDataManager::BossGroupInfos->end()) continue;
        CheckPlacements(check, group->second, anchors, path, "Datas/BossGroup", std::to_string(groupId), "");
    }
}

// Looks up the map's references to other tables first, then its scene, then its anchor template.
// The names inside the referenced rows come last, because they can be compared only when the
// template is there.
void CheckMap(Checker& check, const BigMapInfo& map, const std::string& table, size_t index) {
    std::string key = std::to_string(index);
    check.Id(*GameDataManager::EnemySpawnInfos, map.EnemiesId, "spawn list", table, key, "EnemiesId");
    check.Id(*GameDataManager::AreaConnectionDic, map.ConnectionId, "connection", table, key, "ConnectionId");
    check.Id(*GameDataManager::AssignLevelupRewardInfoDic, map.AssignLevelUpRewardId, "entry", table, key,
             "AssignLevelUpRewardId");
    check.Id(*GameDataManager::AssignBattleShopRewardInfoDic, map.AssignBattleShopRewardId, "entry", table,
             key, "AssignBattleShopRewardId");
    check.Id(*GameDataManager::AssignBattleWaveExpInfoDic, map.AssignBattleWaveExpId, "entry", table, key,
             "AssignBattleWaveExpId");
    // UnitsId is the one reference here for which 0 means none; with the others, 0 is looked up
    // like any other id.
    if (map.UnitsId != 0)
        check.Id(*GameDataManager::AreaUnits, map.UnitsId, "units entry", table, key, "UnitsId");
    check.Id(GameDataManager::SuperFireInfoDic, map.SuperFireId, "special attack", table, key, "SuperFireId");
    check.Id(*GameDataManager::SummonIdsByBigMap, map.SummonInfoId, "summon list", table, key,
             "SummonInfoId");
    for (size_t i = 0; i < map.BossGroupIds.size(); ++i) {
        check.Id(*GameDataManager::BossGroupInfos, map.BossGroupIds[i], "boss group", table, key,
                 Index("BossGroupIds", i));
    }
    // Only tests that the scene loads as JSON; its content is not examined.
    if (!engine::Resources::LoadJson("Scenes/" + map.SceneName)) {
        check.Problem(table, key, "SceneName", "scene 'Scenes/" + map.SceneName + "' does not exist");
    }
    const AnchorTemplate* anchors = check.Anchors(map.SceneAnchorPath);
    if (anchors == nullptr) {
        check.Problem(table, key, "SceneAnchorPath",
                      "anchor template '" + map.SceneAnchorPath + "' does not exist");
        // Stops before the names are compared: without a template there is nothing to compare
        // with, and the call below dereferences the pointer.
        return;
    }
    CheckMapAnchors(check, map, *anchors, table, key);
}

void CheckMaps(Checker& check, const std::optional<DataTable<BigMapInfo>>& maps, const std::string& table) {
    if (!maps) return;
    const auto& unlocks = *GameDataManager::BigMapUnlockRewards;
    for (size_t i = 0; i < maps->size(); ++i) {
        // Null entries are skipped but keep their index, so the position i stays the same for the
        // map, its key and its unlock row.
        if (!(*maps)[i]) continue;
        CheckMap(check, *(*maps)[i], table, i);
        // Passing a map opens the unlock row of its index.
        if (i >= unlocks.size() || !unlocks[i]) {
            check.Problem(table, std::to_string(i), "-",
                          "no row of Datas/BigMapUnlockRewardInfo for this map");
        }
    }
}

// The tutorial plays on the first map: the anchors its steps name must be in that map's anchor template.
void CheckGuideSteps(Checker& check, const std::vector<std::shared_ptr<GuideStaticData>>& steps,
                     const std::string& table) {
    // Each list of steps is checked against the first map of both variants, so a bad point can be
    // reported twice, with different template paths.
    for (const auto* maps : {&GameDataManager::bigMapInfosA, &GameDataManager::bigMapInfosB}) {
        // Tested from the outside in: the table must be loaded, then hold a row, then the first
        // row must not be null. Each test makes the next one valid.
        if (!*maps || (*maps)->empty() || !(*maps)->front()) continue;
        const std::string& path = (*maps)->front()->SceneAnchorPath;
        const AnchorTemplate* anchors = check.Anchors(path);
        if (anchors == nullptr) continue;  // reported with the map
        for (const auto& step : steps) {
            // A step's point matters only when the step shows the 3D guide and names a point;
            // other steps are skipped even if their text would not match a node.
            if (!step || !step->ShowGuideGirl3D || step->GuideGirlPoint.empty()) continue;
            check.Name(anchors->nodes, step->GuideGirlPoint, "anchor", path, table, std::to_string(step->Id),
                       "GuideGirlPoint");
        }
    }
}

// Every text the catalogue localises has a row in the text table, and every row of both tables has a
// non-empty entry for each language column. Tables not loaded are not checked.
void CheckLanguages(Checker& check) {
    using Table = std::optional<std::map<std::string, std::vector<std::string>>>;
    // Pointers avoid copying the tables and let one loop handle both, with the path to report
    // beside each.
    const std::pair<const Table*, const char*> tables[] = {{&GameDataManager::texts, "Datas/texts"},
                                                           {&GameDataManager::images, "Datas/images"}};
    // The order is that of the columns in a row, because the index below selects both the name and
    // the cell.
    static const char* const kColumns[] = {"CN", "JP", "KR", "EN"};
    for (auto [table, path] : tables) {
        if (!*table) continue;
        for (const auto& [key, row] : **table) {
            for (size_t column = 0; column < std::size(kColumns); ++column) {
                // The size is compared first, so a short row is never read past its end. A row
                // with two entries is reported twice, for KR and EN.
                if (column >= row.size() || row[column].empty())
                    check.Problem(path, key, kColumns[column], "no text for this language");
            }
        }
    }
    // The lookup below needs the text table alone; the images table may be absent without
    // affecting it.
    if (!GameDataManager::texts) return;
    for (const std::string& source : Texts::LocalisedSources()) {
        if (GameDataManager::texts->find(source) == GameDataManager::texts->end())
            check.Problem("Datas/texts", source, "-", "the catalogue's text has no translations");
    }
}

}  // namespace

// Checks whatever is loaded at the moment and returns the number of findings, so 0 means none. It
// loads no tables itself. Templates and scenes are still read through engine resources, so those
// have to be reachable too.
int DataCheck::CheckData(std::ostream& report) {
    Checker check(report);
    // These two tables stand for the whole load. Many functions below dereference their tables
    // without a test, so continuing with nothing loaded would read empty optionals. This case
    // counts as one finding.
    if (!GameDataManager::ActorInfos || !GameDataManager::SecretMissionInfos) {
        check.Problem("GameDataManager", "-", "-", "the static tables are not loaded");
        return check.Count();
    }
    CheckTables(check);
    CheckConstants(check);
    // Maps come before the tutorial steps, which rely on a missing anchor template having been
    // reported here.
    CheckMaps(check, GameDataManager::bigMapInfosA, "Datas/BigMapData_A");
    CheckMaps(check, GameDataManager::bigMapInfosB, "Datas/BigMapData_B");
    CheckGuideSteps(check, StaticDatas::GuideStaticDatas_A, "StaticDatas.GuideStaticDatas_A");
    CheckGuideSteps(check, StaticDatas::GuideStaticDatas_B, "StaticDatas.GuideStaticDatas_B");
    CheckLanguages(check);
    return check.Count();
}

// Replaces the static data in memory with a fresh load before checking it. The clearing affects
// anything else that uses GameDataManager, and after a successful load the new tables stay in
// place when the function returns.
int DataCheck::CheckShippedData(std::ostream& report) {
    GameDataManager::Clear();
    try {
        GameDataManager::LoadStaticDatas();
        GameDataManager::InitLanguages();
    } catch (const DataLoadException& e) {
        report << e.Table() << ", -, -: " << e.what() << "\n";
        return 1;
    }
    return CheckData(report);
}

}  // namespace game
