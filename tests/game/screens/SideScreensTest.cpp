/*
 * Drives four side screens: the comment prompt, the consent screen, the scene-change overlay and
 * the data wipe. Most button presses are sent by handler name through SendMessage, so renaming a
 * handler breaks these tests without a compile error. Results are read from where the screens send
 * them: the MenuHooks callbacks, dispatched events, recorded device prompts, the profile and its
 * store. The base fixture resets the hooks around each test, so a test installs the ones it needs.
 */
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ScreensFixture.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Time.h"
#include "engine/store/SettingsStore.h"
#include "engine/template/SceneLoader.h"
#include "engine/ui/LinkText.h"
#include "engine/ui/Text.h"
#include "game/core/EventDispatcher.h"
#include "game/core/Texts.h"
#include "game/core/feedback/EasyDiamondParameter.h"
#include "game/data/StaticDatas.h"
#include "game/screens/ChangeScenesLoading.h"
#include "game/screens/ClearDataResetGuide.h"
#include "game/screens/CommentPanel.h"
#include "game/screens/GDPRMenu.h"

namespace game::test {
namespace {

using engine::Node;

/// Catches the reward fly-ins the screens ask for.
class SpawnProbe : public engine::ComponentOf<SpawnProbe> {
public:
    // Registers on creation, so the probe has to be added before the screen under test asks for a
    // reward.
    void Awake() override {
        EventDispatcher::AddEventListener(Texts::EventSpawnUIDiamonds, this, &SpawnProbe::OnSpawn);
    }
    void OnSpawn(const EasyDiamondParameter& parameter) { spawns.push_back(parameter); }
    std::vector<EasyDiamondParameter> spawns;
};

using SideScreensTest = ScreensFixture;

// Builds the panel with its fields wired by hand and puts a counter node and a payment recorder
// behind the menu hooks. The hooks capture this fixture, and the base TearDown drops them before
// it is destroyed.
class CommentPanelTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Node* root = Node::Create("CommentPanel");
        panel = root->AddComponent<CommentPanel>();
        panel->GroupOne = Node::Create("GroupOne", root);
        panel->GroupTwo = Node::Create("GroupTwo", root);
        Node* image = Node::Create("ImgDiamond", root);
        // Differs from the position of the menu counter, so a flight with its start and target
        // swapped would be noticed.
        image->SetPosition({10, 20, 0});
        panel->ImgDiamond = image;
        panel->TextTitle = Node::Create("Title", root)->AddComponent<engine::Text>();
        panel->TextDiamondCount = Node::Create("Count", root)->AddComponent<engine::Text>();
        counter = Node::Create("MenuDiamond");
        counter->SetPosition({100, 200, 0});
        probe = Node::Create("Spawns")->AddComponent<SpawnProbe>();
        MenuHooks::ImgDiamond = [this] { return counter; };
        MenuHooks::PayDiamond = [this](int amount, const std::string& method) {
            paid.emplace_back(amount, method);
        };
        // Runs the first frame, after which the panel has its title, even before Init is called.
        Step();
    }

    CommentPanel* panel = nullptr;
    Node* counter = nullptr;
    SpawnProbe* probe = nullptr;
    std::vector<std::pair<int, std::string>> paid;
};

TEST_F(CommentPanelTest, StepOneShowsTheRewardAndCountsEachShowing) {
    EXPECT_EQ(panel->TextTitle->GetText(), "给我们一点建议");
    // Each Init counts as one showing, even though the panel was never closed in between.
    for (int i = 0; i < 3; ++i) panel->GetNode()->SendMessage("Init");
    EXPECT_EQ(UserData::NewRatePanelShowTimes, 3);
    EXPECT_EQ(panel->TextDiamondCount->GetText(), std::to_string(StaticDatas::RateDiamond));
    EXPECT_TRUE(panel->GroupOne->ActiveSelf());
    EXPECT_FALSE(panel->GroupTwo->ActiveSelf());
    EXPECT_EQ(panel->currentState, CommentPanelState::One);

    // Closing step one is a no: the prompt goes and nothing is paid or opened.
    panel->GetNode()->SendMessage("OnClickClose");
    EXPECT_FALSE(panel->GetNode()->ActiveSelf());
    EXPECT_TRUE(paid.empty());
    EXPECT_TRUE(probe->spawns.empty());
    EXPECT_TRUE(PromptLines().empty());
}

TEST_F(CommentPanelTest, ClosingStepTwoRewardsTheReviewAndOpensTheStorePage) {
    // Init puts the panel in step one, from which OnClickToTwo moves it on. The same close button
    // then does something different in each step.
    panel->Init();
    panel->GetNode()->SendMessage("OnClickToTwo");
    EXPECT_EQ(panel->currentState, CommentPanelState::Two);
    EXPECT_FALSE(panel->GroupOne->ActiveSelf());
    EXPECT_TRUE(panel->GroupTwo->ActiveSelf());

    panel->GetNode()->SendMessage("OnClickClose");
    // Exactly one payment, of the configured amount, with the reason text that is passed on to the
    // menu.
    EXPECT_EQ(paid, (std::vector<std::pair<int, std::string>>{{StaticDatas::RateDiamond, "评论奖励"}}));
    ASSERT_EQ(probe->spawns.size(), 1u);
    const EasyDiamondParameter& flight = probe->spawns[0];
    EXPECT_EQ(flight.SpawnPosition, glm::vec3(10, 20, 0)) << "from the panel's diamond image";
    EXPECT_EQ(flight.TargetPosition, glm::vec3(100, 200, 0)) << "to the menu's counter";
    EXPECT_EQ(flight.Type, DiamondSpawnerType::Diamond);
    EXPECT_FALSE(flight.IsLevelFly);
    auto lines = PromptLines();
    ASSERT_EQ(lines.size(), 1u);
    // The expected JSON is joined around APP_ID, so the check follows the configured id.
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"prompt": "view", "uri": "market://details?id=)" +
                                              StaticDatas::APP_ID + R"("})"));
    EXPECT_FALSE(panel->GetNode()->ActiveSelf());

    // Without the menu the reward has nowhere to go: said, not crashed.
    MenuHooks::Reset();
    engine::LogCapture log;
    // Called directly on a panel that is already hidden. The payment and the fly-in need the
    // hooks, but the store page does not, so a second prompt line is still recorded.
    panel->OnClickToComment();
    EXPECT_TRUE(log.Contains("GameMenu not initialized!", engine::LogLevel::Warning));
    EXPECT_EQ(PromptLines().size(), 2u);
}

TEST_F(SideScreensTest, ConsentSetsTheMenuFlagAndSavesWhileRefusalQuits) {
    Node* screen = Node::Create("GDPRMenu");
    auto* menu = screen->AddComponent<GDPRMenu>();
    auto* links = Node::Create("Text", screen)->AddComponent<engine::LinkText>();
    menu->TextLink = links;
    // The link handler is attached during the first frame, so a click sent before this step would
    // find no listener.
    Step();
    EXPECT_EQ(links->onLinkClick.ListenerCount(), 1) << "subscribed on the first frame";
    links->Click("PP");

    // Starts empty, so a hook that was never called can be told apart from one called with false.
    std::optional<bool> agreed;
    MenuHooks::SetGDPRAgreed = [&](bool value) { agreed = value; };
    // Changed only in memory, so finding 321 in the store proves that the consent button saved the
    // profile.
    UserData::Diamond = 321;
    screen->SendMessage("OnClickStart");
    EXPECT_EQ(agreed, std::optional<bool>(true));
    EXPECT_EQ(UserData::Store().GetInt("DiamondCount", 0), 321) << "the whole profile was saved";
    EXPECT_FALSE(UserData::IsGDPRAgreed) << "the profile's own flag is not the menu's";
    EXPECT_FALSE(screen->ActiveSelf());
    EXPECT_FALSE(engine::Application::QuitRequested());

    // Agreeing hid the screen, so it is shown again before the refusal is tried.
    screen->SetActive(true);
    screen->SendMessage("OnClickClose");
    EXPECT_FALSE(screen->ActiveSelf());
    EXPECT_TRUE(engine::Application::QuitRequested());
    // The quit request outlives the screen, so it is cleared here for the tests that follow.
    engine::Application::Reset();
}

TEST_F(SideScreensTest, TheOverlayHidesARealTimeWaitAfterTheLastCloseEvenWhilePaused) {
    Node* overlay = Node::Create("ChangeScenesLoading");
    auto* animation = overlay->AddComponent<engine::Animation>();
    std::string error;
    // The clip name must match the one the overlay plays on closing, or the IsPlaying check below
    // fails.
    animation->AddClip(engine::AnimationClip::Parse(nlohmann::json::parse(R"({"length": 0.3})"),
                                                    "ChangeScenesLoadingOut", error));
    auto* loading = overlay->AddComponent<ChangeScenesLoading>();
    loading->Animation = animation;
    Step();
    // With game time stopped, a wait counted in scaled seconds would never end, so the overlay can
    // hide only by counting real time.
    engine::Time::SetTimeScale(0.0f);

    EventDispatcher::TriggerEvent(Texts::EventCloseChangeScenesLoading);
    EXPECT_TRUE(animation->IsPlaying("ChangeScenesLoadingOut"));
    EXPECT_TRUE(loading->isWatingClose);
    // The first 0.2 s of the wait. The second close event starts it afresh, and after two more
    // steps the first wait would have reached 0.4 s.
    Step(2, 0.1f);
    EventDispatcher::TriggerEvent(Texts::EventCloseChangeScenesLoading);  // the wait starts again
    Step(2, 0.1f);
    EXPECT_TRUE(overlay->ActiveSelf()) << "0.4 s after the first close, 0.2 s after the second";
    Step(2, 0.1f);
    // Now 0.4 s have passed since the second close, so the wait is longer than 0.2 s and no longer
    // than 0.4 s.
    EXPECT_FALSE(overlay->ActiveSelf());
    EXPECT_FALSE(loading->isWatingClose);

    // The event is triggered after the overlay is gone, so its listener must have been removed
    // with it, or the call would reach a destroyed component.
    engine::Object::Destroy(overlay);
    Step();
    EventDispatcher::TriggerEvent(Texts::EventCloseChangeScenesLoading);  // nobody left to hear it
}

TEST_F(SideScreensTest, TheDataWipeRestoresEveryDefaultRunsTheTutorialAndReloadsTheScene) {
    // The file has to exist for the whole test, because the wipe loads the scene from it a second
    // time.
    Write("Scenes/Menu", R"({"name": "Menu", "nodes": [{"name": "Root"}]})");
    engine::Scene* menu = engine::SceneLoader::LoadScene("Menu");
    ASSERT_NE(menu, nullptr);
    // The id is kept as a number, so the check after the reload does not touch the old scene
    // object. The name alone could not show a reload, as it is "Menu" both times.
    const int menuId = menu->Id();
    // The defaults are taken from the fresh profile before it is changed, so the test does not
    // depend on their actual values.
    const int freshDiamonds = UserData::Diamond;
    const int freshLevel = UserData::UserLevel;
    UserData::Diamond = freshDiamonds + 900;
    UserData::UserLevel = freshLevel + 7;
    // Saved as well as changed, so a wipe that reset only the memory or only the store would leave
    // old values behind.
    UserData::SaveUserData();
    UserData::Store().SetInt("YawAngleRate", 5);
    // Set to true first, so the false expected below can only come from the wipe.
    GameDataManager::CloseGuide = true;

    Node::Create("Clear")->AddComponent<ClearDataResetGuide>()->GetNode()->SendMessage("OnClickClear");
    EXPECT_FALSE(GameDataManager::CloseGuide);
    EXPECT_EQ(UserData::Diamond, freshDiamonds);
    EXPECT_EQ(UserData::UserLevel, freshLevel);
    EXPECT_FALSE(UserData::Store().HasKey("YawAngleRate")) << "every key, not only the profile's";
    // The data is back to its defaults as soon as the click returns, while the new scene is
    // checked only after a few frames have run.
    Step(3);
    engine::Scene* active = engine::SceneManager::Current()->ActiveScene();
    EXPECT_EQ(active->Name(), "Menu");
    EXPECT_NE(active->Id(), menuId) << "loaded again";
}

}  // namespace
}  // namespace game::test
