#include "game/core/Texts.h"

#include <utility>

namespace game {

namespace {

Texts::Translator& CurrentTranslator() {
    static Texts::Translator translator;
    return translator;
}

Texts::LanguageSource& CurrentLanguageSource() {
    static Texts::LanguageSource source;
    return source;
}

}  // namespace

void Texts::SetTranslator(Translator translator) {
    CurrentTranslator() = std::move(translator);
}

void Texts::SetLanguageSource(LanguageSource source) {
    CurrentLanguageSource() = std::move(source);
}

const std::vector<std::string>& Texts::LocalisedSources() {
#define REDOUBT_LOCALISED_SOURCE(name, source) source,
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
    const int code = language ? language() : -1;
    return code == 40 || code == 6 ? "UIAssets/Guide_btn01_CN" : "UIAssets/Guide_btn01";
}

const std::map<int, std::string>& Texts::EquipPartTypeNames() {
    static const std::map<int, std::string> names = {{0, "头盔"}, {1, "服饰"}, {2, "佩饰"}, {3, "芯片"}};
    return names;
}

const std::map<int, std::string>& Texts::RewardTypeNames() {
    static const std::map<int, std::string> names = {{3, "金币"},      {0, "钻石"},  {7, "武器"},
                                                     {12, "装备"},     {11, "宝箱"}, {13, "武器配件"},
                                                     {14, "武器皮肤"}, {15, "材料"}};
    return names;
}

const std::array<std::string, 7>& Texts::String_Days() {
    static const std::array<std::string, 7> days = {String_DayOne(),  String_DayTwo(),  String_DayThree(),
                                                    String_DayFour(), String_DayFive(), String_DaySix(),
                                                    String_DaySeven()};
    return days;
}

}  // namespace game
