#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"

namespace game {

/// Reads a template field holding a list of node paths into handles (each resolved once the tree is
/// built); a value that is not a list keeps the list empty with the reader's warning naming the field.
inline void ReadNodeList(const nlohmann::json& fields, std::string_view key,
                         std::vector<engine::Handle<engine::Node>>& nodes) {
    const auto list = fields.find(key);
    if (list == fields.end() || list->is_null()) return;
    if (!list->is_array()) {
        std::vector<std::string> wrong;
        engine::FieldReader::Read(fields, key, wrong);
        return;
    }
    // Sized first: each entry records its handle's address until the tree is built.
    nodes.assign(list->size(), engine::Handle<engine::Node>());
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string entry = std::string(key) + "[" + std::to_string(i) + "]";
        engine::FieldReader::Read(nlohmann::json{{entry, (*list)[i]}}, entry, nodes[i]);
    }
}

}  // namespace game
