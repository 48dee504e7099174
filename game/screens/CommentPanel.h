#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Text.h"

namespace game {

/// The step the rating prompt shows.
enum class CommentPanelState { One = 0, Two = 1 };

/// The rating prompt of the main menu: step one asks whether the player likes the game; yes leads to step
/// two, which rewards a review with diamonds and opens the game's store page. The menu calls Init each
/// time it shows the prompt; the buttons send the OnClick messages.
class CommentPanel : public engine::ComponentOf<CommentPanel> {
public:
    CommentPanel();

    /// The first step's group.
    engine::Handle<engine::Node> GroupOne;
    /// The second step's group.
    engine::Handle<engine::Node> GroupTwo;
    /// The reward image, where the flying diamonds start.
    engine::Handle<engine::Node> ImgDiamond;
    engine::Handle<engine::Text> TextDiamondCount;
    engine::Handle<engine::Text> TextTitle;
    engine::Handle<engine::Text> TextDesc;
    engine::Handle<engine::Text> TextNo;
    engine::Handle<engine::Text> TextYes;
    engine::Handle<engine::Text> TextAdviseNow;
    /// The step shown.
    CommentPanelState currentState = CommentPanelState::One;

    /// Sets the localised texts.
    void Start() override;
    /// Shows step one with the reward's diamond count and counts the showing in the profile.
    void Init();
    /// Step one's no: the prompt closes.
    void OnClickNo();
    /// Step one's yes: step two.
    void OnClickToTwo();
    /// Step two's advise-now: the reward flies in and is credited, the prompt closes, the store page opens.
    void OnClickToComment();
    /// The close button: as advise-now on step two, as no on step one.
    void OnClickClose();
    /// Opens the game's page in the platform store.
    void JumbToCommentView();

    /// Reads the node and text fields by name.
    void Load(const nlohmann::json& fields);

private:
    /// Sends the first analytics channel the event followed by the showing count.
    static void LogWithCount(const std::string& event);
    void Hide();
};

}  // namespace game
