/*
 * Checks that an AnimationCurve can be read from a JSON field, and that a field of the wrong type
 * or range leaves the caller's curve as it was.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/AnimationCurve.h"
#include "engine/template/FieldReader.h"

using engine::AnimationCurve;

TEST(AnimationCurveTest, ReadsFromTemplateFields) {
    auto fields = nlohmann::json::parse(R"({"curve": [{"time": 0, "value": 0, "outTangent": 2},
                                                      {"time": 1, "value": 1, "inTangent": 0}],
                                            "bad": "flat", "huge": [{"time": 0, "value": 1e300}]})");
    AnimationCurve curve;
    engine::FieldReader::Read(fields, "curve", curve);
    ASSERT_EQ(curve.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(curve.Keys()[0].outTangent, 2.0f);
    // With slopes 2 and 0, a cubic Hermite segment gives 0.4375 here; a straight line would give
    // 0.25.
    EXPECT_GT(curve.Evaluate(0.25f), 0.25f);  // starts steep

    AnimationCurve kept = AnimationCurve::Linear(0, 0, 1, 1);
    engine::FieldReader::Read(fields, "bad", kept);  // wrong type: default kept (with a warning)
    EXPECT_EQ(kept.Keys().size(), 2u);
    // The list has one key, so a count still at 2 shows that nothing was replaced.
    engine::FieldReader::Read(fields, "huge", kept);  // a value no float holds: refused, default kept
    EXPECT_EQ(kept.Keys().size(), 2u);
}
