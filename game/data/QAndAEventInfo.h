#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace game {

/// A question event with two answers.
class QAndAEventInfo {
public:
    /// Question id.
    int Id = 0;
    /// Name.
    std::string Name;
    /// The question.
    std::string Desc;
    /// Result text of the yes answer.
    std::string DescYes;
    /// Result text of the no answer.
    std::string DescNo;
    /// Level-up reward id granted by the yes answer.
    int ItemIdYes = 0;
    /// Level-up reward id granted by the no answer.
    int ItemIdNo = 0;
    /// Health change of the yes answer as a fraction.
    float HpChangePercentYes = 0.0f;
    /// Health change of the no answer as a fraction.
    float HpChangePercentNo = 0.0f;
    /// Ammunition change of the yes answer.
    int AmmoChangeYes = 0;
    /// Ammunition change of the no answer.
    int AmmoChangeNo = 0;
};

/// Reads a QAndAEventInfo by property name; a missing key keeps its default.
void from_json(const nlohmann::ordered_json& j, QAndAEventInfo& r);
/// Writes a QAndAEventInfo as an object keyed by property name.
void to_json(nlohmann::ordered_json& j, const QAndAEventInfo& r);

}  // namespace game
