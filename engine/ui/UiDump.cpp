/*
 * Turns the laid-out UI into one line of JSON. Write first forces a canvas update so that the
 * rectangles are current, then walks down from each active root canvas with AddTree, which adds
 * one WidgetOf object per node, a parent before its children. WriteFile wraps Write with a file
 * stream, while Line gives the object of a single node without updating the layout first.
 */
#include "engine/ui/UiDump.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

double Round(float value) {
    // Works in double so that 0.12345f is written as 0.123, without the extra digits of the
    // nearest float.
    return std::round(static_cast<double>(value) * 1000.0) / 1000.0;
}

nlohmann::ordered_json WidgetOf(Node& node);

void AddTree(Node& node, nlohmann::ordered_json& widgets) {
    // An inactive node or one without a RectTransform ends the walk here, so nodes below it are
    // left out even if they have rectangles.
    if (!node.ActiveInHierarchy() || !node.GetComponent<RectTransform>()) return;
    widgets.push_back(WidgetOf(node));
    for (int i = 0; i < node.ChildCount(); ++i) AddTree(*node.GetChild(i), widgets);
}

}  // namespace

std::string UiDump::PathOf(const Node& node) {
    std::string path = node.Name();
    for (const Node* at = node.Parent(); at; at = at->Parent()) path = at->Name() + "/" + path;
    return path;
}

std::string UiDump::Line(Node& node) {
    return WidgetOf(node).dump();
}

namespace {

nlohmann::ordered_json WidgetOf(Node& node) {
    // ordered_json keeps the keys in the order they are set here.
    nlohmann::ordered_json line;
    line["path"] = UiDump::PathOf(node);
    const RectTransform* rect = node.GetComponent<RectTransform>();
    const Rect r = rect ? rect->ScreenRect() : Rect{};
    line["rect"] = {Round(r.x), Round(r.y), Round(r.width), Round(r.height)};
    const Text* text = node.GetComponent<Text>();
    line["text"] = text ? nlohmann::ordered_json(text->GetText()) : nullptr;
    const Image* image = node.GetComponent<Image>();
    // Null means no Image; an empty string means an Image that shows no sprite.
    line["sprite"] =
        image ? nlohmann::ordered_json(image->ShownSprite() ? image->ShownSprite()->name : "") : nullptr;
    line["fill"] = image ? nlohmann::ordered_json(Round(image->FillAmount())) : nullptr;
    const Graphic* graphic = node.GetComponent<Graphic>();
    line["alpha"] = Round(graphic ? graphic->ShownAlpha() : CanvasGroup::GroupAlpha(node));
    if (graphic) {
        const glm::vec4 c = graphic->ShownColor();
        line["color"] = {Round(c.r), Round(c.g), Round(c.b), Round(c.a)};
    } else {
        line["color"] = nullptr;
    }
    const glm::vec3 scale = node.LossyScale();
    line["scale"] = {Round(scale.x), Round(scale.y), Round(scale.z)};
    const Selectable* selectable = node.GetComponent<Selectable>();
    line["interactable"] =
        selectable ? selectable->IsInteractable() : CanvasGroup::GroupsAllowInteraction(node);
    return line;
}

}  // namespace

void UiDump::Write(std::ostream& out) {
    Canvas::ForceUpdateCanvases();
    nlohmann::ordered_json dump;
    SceneManager* scenes = SceneManager::Current();
    dump["scene"] = scenes ? nlohmann::ordered_json(scenes->ActiveScene()->Name()) : nullptr;
    dump["widgets"] = nlohmann::ordered_json::array();
    for (Canvas* canvas : Canvas::ActiveCanvases()) {
        // A nested canvas is reached through its root's tree; starting from it as well would list
        // its nodes twice.
        if (canvas->IsRootCanvas()) AddTree(*canvas->GetNode(), dump["widgets"]);
    }
    out << dump.dump() << '\n';
}

bool UiDump::WriteFile(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) Write(out);
    // Tests the stream once for both failures: the file did not open, or it went bad during Write.
    if (!out) {
        Log::Error("UI dump: cannot write {0}", file.string());
        return false;
    }
    return true;
}

}  // namespace engine
