/*
 * Resolves the recorded handle fields once their trees exist: each stored path is looked up among
 * the given roots, and the entry's resolve function then sets the handle.
 */
#include "engine/template/ReferenceFields.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

/// The node a path names among the roots: its first name is a root's, the rest a path below it.
Node* FindAmong(const std::vector<Node*>& roots, std::string_view path) {
    size_t slash = path.find('/');
    // "Turret/Barrel" splits into "Turret" and "Barrel"; without a slash the whole path is the
    // root's name.
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (Node* root : roots) {
        if (root == nullptr || root->Name() != first) continue;
        if (rest.empty()) return root;
        // A miss moves on to the next root, so several roots may share a name.
        if (Node* found = root->Find(rest, true)) return found;
    }
    return nullptr;
}

}  // namespace

void ReferenceFields::Resolve(const std::vector<Node*>& roots) {
    // Taking the entries out first leaves the collector empty, so a second call does not repeat
    // them.
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    for (const Entry& entry : entries) {
        Node* node = FindAmong(roots, entry.path);
        if (node != nullptr && entry.resolve(entry.handle, *node)) continue;
        std::string problem =
            node == nullptr ? "names no node '" + entry.path + "'"
                            : "names node '" + entry.path + "', which has no component of the field's type";
        Log::Warning("Reference field '{}' of '{}' in '{}' {}; it stays empty", entry.field, entry.component,
                     entry.source, problem);
    }
}

}  // namespace engine
