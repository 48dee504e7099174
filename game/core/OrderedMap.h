#pragma once

// Dictionaries of the design data that enumerate in insertion order.
//
// The data tables are read as nlohmann::ordered_json, so a JSON object's members arrive in file
// order, and the game walks many of the dictionaries built from them in that order (weighted draws
// over EnemyProbDic or ChooseOneItemIdProbs, the qualities of RoleEquipUnlockBuffDic, the attachment
// kinds of a weapon). Which map type a member gets:
// - every map read from a data table (record fields and table objects such as "Datas/SpawnInfos"),
//   and every index built at load that some caller walks: OrderedMap, so a walk, a deep copy and the
//   data check all see the designer's order;
// - the localisation tables ("Datas/texts", "Datas/images", large and looked up per text) and built
//   indexes that are only ever looked up by key: std::map.
// OrderedMap lookups scan linearly, which the sizes of the design tables make cheap; a key inserted
// again keeps its first place and takes the new value.

#include <nlohmann/ordered_map.hpp>

namespace game {

/// A map that enumerates its entries in insertion order (the file order of the table it is read from).
template <typename K, typename V>
using OrderedMap = nlohmann::ordered_map<K, V>;

}  // namespace game
