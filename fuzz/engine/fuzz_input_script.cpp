// Input scripts read from arbitrary bytes: a script is accepted or refused with a message naming its
// source and line; reading must never crash, and an accepted script's steps are well formed.
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/input/InputScript.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script = engine::InputScript::Parse(fuzz::AsText(data, size), "fuzz.json", error);
    if (!script) {
        if (error.rfind("fuzz.json line ", 0) != 0) fuzz::Fail("a refusal names the source and the line");
        return 0;
    }
    using Action = engine::InputStep::Action;
    for (const engine::InputStep& step : script->Steps()) {
        if (step.line < 1) fuzz::Fail("every step has a line");
        if (step.action == Action::None && step.wait == engine::InputStep::Wait::None)
            fuzz::Fail("a step does something");
        if (step.at && (!std::isfinite(*step.at) || *step.at < 0.0))
            fuzz::Fail("times are finite and not negative");
        if (!std::isfinite(step.after) || step.after < 0.0 || step.timeout < 0.0)
            fuzz::Fail("delays are sane");
        if (step.action == Action::Drag && step.frames < 1) fuzz::Fail("a drag lasts a frame at least");
        if (step.action == Action::Axis && !(std::abs(step.value) <= 1.0f))
            fuzz::Fail("axis values are in -1..1");
        if (step.finger < 0) fuzz::Fail("finger ids are not negative");
    }
    return 0;
}
