/*
 * Builds listeners from JSON and later delivers their messages. LoadList keeps each target as a
 * path and, while FieldReader::CurrentReferences() yields something, also as a handle. Send starts
 * from the component's node and asks FindTarget for the receiver, which prefers the handle and
 * falls back on the path.
 */
#include "engine/ui/MessageListener.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/template/FieldReader.h"

namespace engine {

Node* MessageListener::FindTarget(Node& from) const {
    if (Node* node = target.Get()) return node;
    if (targetPath.empty()) return &from;
    // The walk starts at the node itself, so with duplicate names the match nearest to the widget
    // wins. From a button inside a panel, the search covers the button, then the panel, then the
    // panel's parent.
    for (Node* at = &from; at; at = at->Parent()) {
        if (Node* found = at->Find(targetPath, true)) return found;
    }
    FrameLoop* loop = FrameLoop::Current();
    return loop ? loop->Scenes().FindNode(targetPath) : nullptr;
}

void MessageListener::Send(const Component& source) const {
    Node* from = source.GetNode();
    if (!from) return;
    Node* node = FindTarget(*from);
    if (!node) {
        Log::Warning("Listener of {0}: target '{1}' for '{2}' not found", from->Name(), targetPath, message);
        return;
    }
    // The stored alternative picks the SendMessage overload; monostate, the variant's default,
    // sends the message without an argument.
    if (const int* number = std::get_if<int>(&argument)) {
        node->SendMessage(message, *number);
    } else if (const std::string* text = std::get_if<std::string>(&argument)) {
        node->SendMessage(message, *text);
    } else {
        node->SendMessage(message);
    }
}

std::vector<MessageListener> MessageListener::LoadList(const nlohmann::json& fields, std::string_view key) {
    std::vector<MessageListener> listeners;
    auto list = fields.find(key);
    // A missing key silently gives an empty list, while a value of another type gives an empty
    // list with a warning.
    if (list == fields.end()) return listeners;
    if (!list->is_array()) {
        Log::Warning("Field '{0}' must be a list of listeners; it keeps its default", key);
        return listeners;
    }
    // Checked first, then built in place: a target handle is recorded by address for later resolution, so
    // the list must not move once a target was read.
    std::vector<const nlohmann::json*> valid;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& entry = (*list)[i];
        auto message = entry.is_object() ? entry.find("message") : entry.end();
        auto target = entry.is_object() ? entry.find("target") : entry.end();
        auto argument = entry.is_object() ? entry.find("argument") : entry.end();
        // The end() test must precede is_string(), since an end iterator may not be dereferenced.
        if (!entry.is_object() || message == entry.end() || !message->is_string()) {
            Log::Warning("Field '{0}[{1}]' needs a \"message\"; the listener is left out", key, i);
        } else if (target != entry.end() && !target->is_string()) {
            Log::Warning("Field '{0}[{1}].target' must be a path; the listener is left out", key, i);
        } else if (argument != entry.end() && !argument->is_number_integer() && !argument->is_string()) {
            Log::Warning("Field '{0}[{1}].argument' must be an int or a string; the listener is left out",
                         key, i);
        } else {
            valid.push_back(&entry);
        }
    }
    // With the full count reserved, emplace_back never reallocates, so the addresses of the target
    // handles hold while the list is filled. Returning the vector hands over the same storage.
    listeners.reserve(valid.size());
    for (const nlohmann::json* entry : valid) {
        MessageListener& listener = listeners.emplace_back();
        listener.message = (*entry)["message"].get<std::string>();
        if (auto target = entry->find("target"); target != entry->end()) {
            listener.targetPath = target->get<std::string>();
            // The path is stored in either case, so a handle that yields no node still leaves
            // FindTarget something to look up.
            if (!listener.targetPath.empty() && FieldReader::CurrentReferences()) {
                FieldReader::Read(*entry, "target", listener.target);
            }
        }
        if (auto argument = entry->find("argument"); argument != entry->end()) {
            if (argument->is_number_integer()) {
                listener.argument = argument->get<int>();
            } else {
                listener.argument = argument->get<std::string>();
            }
        }
    }
    return listeners;
}

}  // namespace engine
