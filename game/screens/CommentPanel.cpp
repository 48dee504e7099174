/*
 * Drives a two-step prompt: Init puts it back to step one and counts the showing, button messages
 * move it on or close it, and currentState tells the close button which answer it stands for. The
 * reward is paid through hooks that the menu installs, so the panel does not depend on the menu
 * controller directly. Init has to run for each showing, because the analytics event names end in
 * the count it raises.
 */
#include "game/screens/CommentPanel.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/template/FieldReader.h"
#include "engine/ui/Text.h"
#include "game/core/EventDispatcher.h"
#include "game/core/GameHelper.h"
#include "game/core/Texts.h"
#include "game/core/feedback/EasyDiamondParameter.h"
#include "game/data/StaticDatas.h"
#include "game/data/profile/UserData.h"
#include "game/screens/MenuHooks.h"
#include "game/screens/ScreenSounds.h"
#include "sdk/Prompts.h"

namespace game {

namespace {

// A handle that yields no text is passed over, so a missing label does not stop the others from
// being set.
void SetText(const engine::Handle<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

void SetActive(const engine::Handle<engine::Node>& node, bool active) {
    if (engine::Node* n = node.Get()) n->SetActive(active);
}

}  // namespace

// The buttons reach these methods by message name, so a string changed here must also change
// wherever that message is sent.
CommentPanel::CommentPanel() {
    RegisterMessage("Init", &CommentPanel::Init);
    RegisterMessage("OnClickNo", &CommentPanel::OnClickNo);
    RegisterMessage("OnClickToTwo", &CommentPanel::OnClickToTwo);
    RegisterMessage("OnClickToComment", &CommentPanel::OnClickToComment);
    RegisterMessage("OnClickClose", &CommentPanel::OnClickClose);
}

void CommentPanel::Start() {
    SetText(TextTitle, Texts::String_CommentPanelTitle());
    SetText(TextDesc, Texts::String_CommentPanelDesc());
    SetText(TextNo, Texts::String_No());
    SetText(TextYes, Texts::String_Yes());
    SetText(TextAdviseNow, Texts::String_AdviseNow());
}

void CommentPanel::Init() {
    SetActive(GroupOne, true);
    SetActive(GroupTwo, false);
    SetText(TextDiamondCount, std::to_string(StaticDatas::RateDiamond));
    currentState = CommentPanelState::One;
    // Raised before the log call so that the event carries this showing: a stored count of 2
    // becomes 3, and the event name ends in 3.
    ++UserData::NewRatePanelShowTimes;
    LogWithCount(Texts::StatisticsEventShowRatePanel);
}

void CommentPanel::OnClickNo() {
    PlayScreenSound(Texts::SoundPathBtnNormal);
    Hide();
    LogWithCount("RateNo");
}

void CommentPanel::OnClickToTwo() {
    PlayScreenSound(Texts::SoundPathBtnNormal);
    SetActive(GroupOne, false);
    SetActive(GroupTwo, true);
    currentState = CommentPanelState::Two;
    LogWithCount("RateYesStepOne");
}

void CommentPanel::OnClickToComment() {
    PlayScreenSound(Texts::SoundPathBtnNormal);
    engine::Node* counter = MenuHooks::ImgDiamond ? MenuHooks::ImgDiamond() : nullptr;
    // Without a reward image the diamonds start at the panel itself. Without a menu counter they
    // end where they start, so both positions are valid in either case.
    const glm::vec3 from = ImgDiamond ? ImgDiamond->Position() : GetNode()->Position();
    EventDispatcher::TriggerEvent(Texts::EventSpawnUIDiamonds,
                                  EasyDiamondParameter(from, counter ? counter->Position() : from,
                                                       DiamondSpawnerType::Diamond, 0, false));
    // The credit is made here, separately from the event that shows the flying diamonds, so the
    // balance does not wait for the animation. With no hook installed nothing is credited, but the
    // prompt still closes and the store still opens.
    if (MenuHooks::PayDiamond) {
        MenuHooks::PayDiamond(StaticDatas::RateDiamond, "评论奖励");
    } else {
        engine::Log::Warning("GameMenu not initialized!");
    }
    Hide();
    LogWithCount("RateYesStepTwo");
    JumbToCommentView();
}

void CommentPanel::OnClickClose() {
    PlayScreenSound(Texts::SoundPathBtnMenuClose);
    // The chosen handler plays the normal button sound as well, after the close sound, and logs
    // its own event, so a close counts in analytics as that answer.
    if (currentState == CommentPanelState::Two) {
        OnClickToComment();
    } else {
        OnClickNo();
    }
}

void CommentPanel::JumbToCommentView() {
    sdk::Prompts::Current().ViewUri("market://details?id=" + StaticDatas::APP_ID);
}

// On the third showing "RateNo" is sent as "RateNo3", which keeps the answers of different
// showings apart.
void CommentPanel::LogWithCount(const std::string& event) {
    GameHelper::LogEvent(event + std::to_string(UserData::NewRatePanelShowTimes));
}

void CommentPanel::Hide() {
    GetNode()->SetActive(false);
}

void CommentPanel::Load(const nlohmann::json& fields) {
    using engine::FieldReader;
    FieldReader::Read(fields, "GroupOne", GroupOne);
    FieldReader::Read(fields, "GroupTwo", GroupTwo);
    FieldReader::Read(fields, "ImgDiamond", ImgDiamond);
    FieldReader::Read(fields, "TextDiamondCount", TextDiamondCount);
    FieldReader::Read(fields, "TextTitle", TextTitle);
    FieldReader::Read(fields, "TextDesc", TextDesc);
    FieldReader::Read(fields, "TextNo", TextNo);
    FieldReader::Read(fields, "TextYes", TextYes);
    FieldReader::Read(fields, "TextAdviseNow", TextAdviseNow);
}

}  // namespace game
