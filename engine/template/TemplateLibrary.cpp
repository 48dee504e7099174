/*
 * Keeps templates in one process-wide map keyed by path and builds those from files on first
 * request. Load tries the map, then the file, whose JSON NodeReader turns into a prototype.
 * Loading and both registrations end in Store, which replaces an existing entry. Access goes
 * through GetLibrary, so a changed resource generation takes effect before the map is used.
 */
#include "engine/template/TemplateLibrary.h"

#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/resource/Resources.h"
#include "engine/scene/Node.h"
#include "engine/template/NodeReader.h"

namespace engine {
namespace {

struct Entry {
    std::shared_ptr<Template> value;
    // Tells GetLibrary what to drop on a generation change; templates registered in code have no
    // file to come back from, so they stay.
    bool fromFile = false;
};

struct Library {
    // The transparent comparator lets find take a string_view without building a string.
    std::map<std::string, Entry, std::less<>> templates;
    uint64_t generation = 0;
};

/// The library, with the templates loaded from files dropped once the assets root changed.
Library& GetLibrary() {
    static Library library;
    uint64_t generation = Resources::Generation();
    if (library.generation != generation) {
        std::erase_if(library.templates, [](const auto& item) { return item.second.fromFile; });
        library.generation = generation;
    }
    return library;
}

std::string FileName(std::string_view path) {
    size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::shared_ptr<const Template> Store(std::string path, std::unique_ptr<Node> prototype, bool fromFile) {
    auto created = std::make_shared<Template>(path, std::move(prototype));
    // The Template above took its own copy of path, so the string can be moved into the key here.
    GetLibrary().templates[std::move(path)] = Entry{created, fromFile};
    return created;
}

}  // namespace

std::shared_ptr<const Template> TemplateLibrary::Load(std::string_view path) {
    Library& library = GetLibrary();
    if (auto it = library.templates.find(path); it != library.templates.end()) return it->second.value;
    if (!Resources::Find(path, {".json"})) return nullptr;  // also refuses paths that leave the root
    // A template that reaches itself through the templates its fields name would load without end.
    static std::set<std::string, std::less<>> building;
    // building holds the paths being read further up the call stack. If A names B and B names A,
    // the inner Load of A finds its path here and returns null, which ends the recursion.
    if (building.count(path) != 0) {
        Log::Error("Template '{}' refers to itself through a template reference field", path);
        return nullptr;
    }
    auto description = Resources::LoadJson(path);
    if (!description) return nullptr;
    if (!description->is_object()) {
        Log::Error("Template '{}' is not a node description (a JSON object)", path);
        return nullptr;
    }
    // Nested loads insert and erase other paths meanwhile; std::set iterators survive that, so
    // entry stays valid for the erase below.
    auto entry = building.emplace(path).first;
    std::unique_ptr<Node> prototype;
    try {
        prototype = NodeReader::Read(*description, path, FileName(path));
    } catch (...) {
        // Left in the set, the path would make later loads report a self-reference that is not
        // there.
        building.erase(entry);
        throw;
    }
    building.erase(entry);
    return Store(std::string(path), std::move(prototype), true);
}

std::shared_ptr<const Template> TemplateLibrary::RegisterTemplate(std::string path, const Builder& builder) {
    std::unique_ptr<Node> root = Node::CreateDetached(FileName(path));
    // An empty builder is accepted and leaves a bare root.
    if (builder) builder(*root);
    return Store(std::move(path), std::move(root), false);
}

std::shared_ptr<const Template> TemplateLibrary::RegisterTemplate(std::string path, const Node& prototype) {
    return Store(std::move(path), Object::CloneDetached(prototype), false);
}

void TemplateLibrary::Remove(std::string_view path) {
    auto& templates = GetLibrary().templates;
    if (auto it = templates.find(path); it != templates.end()) templates.erase(it);
}

void TemplateLibrary::Clear() {
    GetLibrary().templates.clear();
}

Node* TemplateLibrary::Instantiate(std::string_view path, glm::vec3 position, glm::quat rotation,
                                   Node* parent) {
    // found shares ownership during the copy, so the template outlives a removal made meanwhile.
    auto found = Load(path);
    return found ? found->Instantiate(position, rotation, parent) : nullptr;
}

Node* TemplateLibrary::Instantiate(std::string_view path, Node* parent) {
    auto found = Load(path);
    return found ? found->Instantiate(parent) : nullptr;
}

}  // namespace engine
