/*
 * Keeps one process-wide list of impacts, to which the named strengths add through Impact.
 */
#include "sdk/Haptics.h"

namespace sdk {

namespace {

std::vector<HapticImpact>& Impacts() {
    static std::vector<HapticImpact> impacts;
    return impacts;
}

}  // namespace

void Haptics::LightImpact() {
    Impact(HapticImpact::Light);
}

void Haptics::MediumImpact() {
    Impact(HapticImpact::Medium);
}

void Haptics::HeavyImpact() {
    Impact(HapticImpact::Heavy);
}

void Haptics::Impact(HapticImpact strength) {
    Impacts().push_back(strength);
}

// Returns the live list, so a held reference sees later impacts and is emptied by Clear.
const std::vector<HapticImpact>& Haptics::Recorded() {
    return Impacts();
}

void Haptics::Clear() {
    Impacts().clear();
}

}  // namespace sdk
