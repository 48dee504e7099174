/*
 * Supplies the game's texts and the tables keyed by their codes and tags. Two replaceable
 * functions, a translator and a language source, are kept in function-local statics and consulted
 * on each call, so a change takes effect at once. The tables, by contrast, are built on first use
 * and handed out by const reference for the rest of the run.
 */
#include "game/core/Texts.h"

#include <utility>

namespace game {

namespace {

// A local static is constructed on the first call, so a setter run during another file's static
// initialisation still finds a valid object.
Texts::Translator& CurrentTranslator() {
    static Texts::Translator translator;
    return translator;
}

Texts::LanguageSource& CurrentLanguageSource() {
    static Texts::LanguageSource source;
    return source;
}

}  // namespace

// An empty function is allowed and brings back the untranslated texts.
void Texts::SetTranslator(Translator translator) {
    CurrentTranslator() = std::move(translator);
}

void Texts::SetLanguageSource(LanguageSource source) {
    CurrentLanguageSource() = std::move(source);
}

const std::vector<std::string>& Texts::LocalisedSources() {
#define REDOUBT_LOCALISED_SOURCE(name, source) source,
    // The list macro applies the helper to each entry, which keeps just the source and a trailing
    // comma, so a text added to the list appears here without further edits.
    static const std::vector<std::string> sources = {REDOUBT_LOCALISED_TEXTS(REDOUBT_LOCALISED_SOURCE)};
#undef REDOUBT_LOCALISED_SOURCE
    return sources;
}

std::string Texts::Localize(const std::string& source) {
    const Translator& translator = CurrentTranslator();
    return translator ? translator(source) : source;
}

std::string Texts::GuideStepTwoImgGotItPath() {
    const LanguageSource& language = CurrentLanguageSource();
    // Without a language source the code is -1, which matches neither case and selects the default
    // image.
    const int code = language ? language() : -1;
    return code == 40 || code == 6 ? "UIAssets/Guide_btn01_CN" : "UIAssets/Guide_btn01";
}

const std::map<int, std::string>& Texts::EquipPartTypeNames() {
    static const std::map<int, std::string> names = {{0, "头盔"}, {1, "服饰"}, {2, "佩饰"}, {3, "芯片"}};
    return names;
}

const std::map<int, std::string>& Texts::RewardTypeNames() {
    // The order written here does not matter: std::map iterates by ascending key, starting 0, 3,
    // 7, 11.
    static const std::map<int, std::string> names = {{3, "金币"},      {0, "钻石"},  {7, "武器"},
                                                     {12, "装备"},     {11, "宝箱"}, {13, "武器配件"},
                                                     {14, "武器皮肤"}, {15, "材料"}};
    return names;
}

namespace {

/// One row of the placement tables: tag, position, kind, scene.
struct VideoPlacementRow {
    const char* tag;
    const char* position;
    const char* type;
    const char* scene;
};

// One row feeds all three tables. Tags must be unique, since a repeated one would overwrite the
// earlier row's values.
constexpr VideoPlacementRow kVideoPlacements[] = {
    {"VideoContinueGame", "看广告复活", "复活", "1"},
    {"VideoReload", "购买弹药", "解锁物品", "2"},
    {"VideoBattleShop", "战地商店购买", "解锁天赋", "3"},
    {"VideoWinDoubleReward", "胜利结算双倍", "多倍奖励", "4"},
    {"VideoFailDoubleReward", "失败结算双倍", "多倍奖励", "5"},
    {"VideoQuestDoubleReward", "成就奖励双倍", "多倍奖励", "6"},
    {"VideoLevelUpDoubleReward", "升级奖励双倍", "多倍奖励", "7"},
    {"VideoSuperFire", "解锁大招", "解锁物品", "8"},
    {"VideoBossChest", "精英怪宝箱多倍随机", "抽奖", "9"},
    {"VideoSecretMissionSpeedUp", "机密任务奖励双倍", "多倍奖励", "10"},
    {"VideoWeaponTrial", "武器试用", "解锁物品", "11"},
    {"VideoTalentStudyTimeAccelerate", "研究加速", "加速", "12"},
    {"VideoRefreshLevelUpReward", "看广告刷新局内三选一", "解锁刷新", "13"},
    {"VideoRandomReward", "主界面浮动宝箱得钻石", "解锁物品", "14"},
    {"VideoWeaponLevelUpFive", "武器直升五级", "直升五级", "15"},
};

// The member pointer picks which field becomes the value: with &VideoPlacementRow::scene,
// "VideoReload" maps to "2".
OrderedMap<std::string, std::string> VideoPlacementColumn(const char* VideoPlacementRow::*column) {
    OrderedMap<std::string, std::string> table;
    for (const VideoPlacementRow& row : kVideoPlacements) table[row.tag] = row.*column;
    return table;
}

}  // namespace

const OrderedMap<std::string, std::string>& Texts::VideoPosition() {
    static const auto table = VideoPlacementColumn(&VideoPlacementRow::position);
    return table;
}

const OrderedMap<std::string, std::string>& Texts::VideoPositionTypes() {
    static const auto table = VideoPlacementColumn(&VideoPlacementRow::type);
    return table;
}

const OrderedMap<std::string, std::string>& Texts::VideoPositionScenes() {
    static const auto table = VideoPlacementColumn(&VideoPlacementRow::scene);
    return table;
}

const std::array<std::string, 7>& Texts::String_Days() {
    // Index 0 is day one. The strings are fetched on the first call and kept, so later changes in
    // what these functions return do not reach the array.
    static const std::array<std::string, 7> days = {String_DayOne(),  String_DayTwo(),  String_DayThree(),
                                                    String_DayFour(), String_DayFive(), String_DaySix(),
                                                    String_DaySeven()};
    return days;
}

}  // namespace game
