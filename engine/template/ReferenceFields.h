#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"

namespace engine {

/// The node and component reference fields met while trees are built from templates or scene files,
/// kept until every node they may name exists, then resolved. A reference names a node by a path of node
/// names that begins with the name of a root of what is being built ("Turret/Barrel/Muzzle"; "Turret" is
/// the root itself), as SceneManager::FindNode takes paths: in a template the root is the template's, in
/// a scene any root of the scene. A field of type Handle<Node> takes the node, a field of type Handle<T>
/// its first component of type T. Inactive nodes count.
///
/// FieldReader records the fields (see FieldReader::Read); NodeReader resolves a template's once its tree
/// is built, SceneLoader a scene's once all its roots are.
class ReferenceFields {
public:
    /// Records a reference to resolve later: the handle, the path it names and where it was read (the
    /// template or scene, the component type and the field, for the warning when it cannot be resolved).
    template <typename T>
    void Add(Handle<T>& handle, std::string path, std::string source, std::string component,
             std::string field);
    /// Points every recorded handle at what its path names among the roots, and forgets the records. A
    /// path that names no node, or a node without a component of the field's type, leaves the handle null
    /// with a warning naming the template or scene, the component type and the field.
    void Resolve(const std::vector<Node*>& roots);
    /// Number of references waiting.
    size_t Count() const { return entries_.size(); }

private:
    using Resolver = bool (*)(void* handle, Node& node);
    struct Entry {
        void* handle;
        Resolver resolve;
        std::string path;
        std::string source;
        std::string component;
        std::string field;
    };
    template <typename T>
    static bool Point(void* handle, Node& node);

    std::vector<Entry> entries_;
};

template <typename T>
void ReferenceFields::Add(Handle<T>& handle, std::string path, std::string source, std::string component,
                          std::string field) {
    entries_.push_back(Entry{&handle, &Point<T>, std::move(path), std::move(source), std::move(component),
                             std::move(field)});
}

template <typename T>
bool ReferenceFields::Point(void* handle, Node& node) {
    auto& target = *static_cast<Handle<T>*>(handle);
    if constexpr (std::is_same_v<T, Node>) {
        target = &node;
    } else {
        target = node.template GetComponent<T>();
    }
    return static_cast<bool>(target);
}

}  // namespace engine
