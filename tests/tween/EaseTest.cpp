/*
 * Checks eng::Evaluate in two ways. A table of reference values pins each curve at five inner
 * points, and separate tests cover what those samples miss: the exact end values, the hold outside
 * [0, 1] and the height of the OutBack overshoot. The table's row count is tied to
 * eng::kEaseCount, which also bounds the loop over the curves in the end value test.
 */
#include <array>

#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

namespace {

using eng::Ease;

// Expected values may leave [0, 1]: the Back and Elastic curves dip below 0 or rise above 1 on
// purpose.
struct Row {
  Ease ease;
  std::array<float, 5> values;  // at t = 0.1, 0.25, 0.5, 0.75, 0.9
};

// Reference values worked out in double precision from the textbook closed forms.
const Row kTable[] = {
    {Ease::Linear, {0.1000000f, 0.2500000f, 0.5000000f, 0.7500000f, 0.9000000f}},
    {Ease::InSine, {0.0123117f, 0.0761205f, 0.2928932f, 0.6173166f, 0.8435655f}},
    {Ease::OutSine, {0.1564345f, 0.3826834f, 0.7071068f, 0.9238795f, 0.9876883f}},
    {Ease::InOutSine, {0.0244717f, 0.1464466f, 0.5000000f, 0.8535534f, 0.9755283f}},
    {Ease::InQuad, {0.0100000f, 0.0625000f, 0.2500000f, 0.5625000f, 0.8100000f}},
    {Ease::OutQuad, {0.1900000f, 0.4375000f, 0.7500000f, 0.9375000f, 0.9900000f}},
    {Ease::InOutQuad, {0.0200000f, 0.1250000f, 0.5000000f, 0.8750000f, 0.9800000f}},
    {Ease::InCubic, {0.0010000f, 0.0156250f, 0.1250000f, 0.4218750f, 0.7290000f}},
    {Ease::OutCubic, {0.2710000f, 0.5781250f, 0.8750000f, 0.9843750f, 0.9990000f}},
    {Ease::InOutCubic, {0.0040000f, 0.0625000f, 0.5000000f, 0.9375000f, 0.9960000f}},
    {Ease::InQuart, {0.0001f, 0.0039062f, 0.0625000f, 0.3164062f, 0.6561000f}},
    {Ease::OutQuart, {0.3439000f, 0.6835938f, 0.9375000f, 0.9960938f, 0.9999000f}},
    {Ease::InOutQuart, {0.0008f, 0.0312500f, 0.5000000f, 0.9687500f, 0.9992000f}},
    {Ease::InQuint, {1e-05f, 0.0009765625f, 0.0312500f, 0.2373047f, 0.5904900f}},
    {Ease::OutQuint, {0.4095100f, 0.7626953f, 0.9687500f, 0.9990234f, 0.9999900f}},
    {Ease::InOutQuint, {0.00016f, 0.0156250f, 0.5000000f, 0.9843750f, 0.9998400f}},
    {Ease::InExpo, {0.0019531f, 0.0055243f, 0.0312500f, 0.1767767f, 0.5000000f}},
    {Ease::OutExpo, {0.5000000f, 0.8232233f, 0.9687500f, 0.9944757f, 0.9980469f}},
    {Ease::InOutExpo, {0.0019531f, 0.0156250f, 0.5000000f, 0.9843750f, 0.9980469f}},
    {Ease::InCirc, {0.0050126f, 0.0317542f, 0.1339746f, 0.3385622f, 0.5641101f}},
    {Ease::OutCirc, {0.4358899f, 0.6614378f, 0.8660254f, 0.9682458f, 0.9949874f}},
    {Ease::InOutCirc, {0.0101021f, 0.0669873f, 0.5000000f, 0.9330127f, 0.9898979f}},
    {Ease::InBack, {-0.0143142f, -0.0641366f, -0.0876975f, 0.1825903f, 0.5911720f}},
    {Ease::OutBack, {0.4088280f, 0.8174097f, 1.0876975f, 1.0641366f, 1.0143142f}},
    {Ease::InOutBack, {-0.0375186f, -0.0996818f, 0.5000000f, 1.0996818f, 1.0375186f}},
    {Ease::InElastic, {0.0019531f, -0.0055243f, -0.0156250f, 0.0883883f, -0.2500000f}},
    {Ease::OutElastic, {1.2500000f, 0.9116117f, 1.0156250f, 1.0055243f, 0.9980469f}},
    {Ease::InOutElastic, {0.000339157f, 0.0119694f, 0.5000000f, 0.9880306f, 0.9996608f}},
    {Ease::InBounce, {0.0118750f, 0.0273438f, 0.2343750f, 0.5273438f, 0.9243750f}},
    {Ease::OutBounce, {0.0756250f, 0.4726562f, 0.7656250f, 0.9726562f, 0.9881250f}},
    {Ease::InOutBounce, {0.0300000f, 0.1171875f, 0.5000000f, 0.8828125f, 0.9700000f}},
};

TEST(Ease, TableCoversEveryCurve) {
  // Raising kEaseCount for a new curve fails here until the table gains a row for it.
  EXPECT_EQ(std::size(kTable), static_cast<size_t>(eng::kEaseCount));
}

TEST(Ease, MatchesClosedForms) {
  // Same order as the columns of Row::values, since index i pairs the two; change both together.
  const float ts[] = {0.1f, 0.25f, 0.5f, 0.75f, 0.9f};
  for (const Row& row : kTable) {
    for (size_t i = 0; i < 5; ++i) {
      // The tolerance is absolute, so it is loose for tiny values: InQuint at 0.1 expects 1e-05
      // and passes up to 20% off.
      EXPECT_NEAR(eng::Evaluate(row.ease, ts[i]), row.values[i], 2e-6f)
          << eng::EaseName(row.ease) << " at t=" << ts[i];
    }
  }
}

TEST(Ease, EveryCurveEndsExactlyAtZeroAndOne) {
  for (int i = 0; i < eng::kEaseCount; ++i) {
    // The cast relies on the enumerators running from 0 to kEaseCount - 1 without gaps.
    const auto e = static_cast<Ease>(i);
    // Compared exactly, because a bare formula can miss its end: 2^(10t - 10) for InExpo gives
    // about 0.00098 at t = 0, not 0.
    EXPECT_EQ(eng::Evaluate(e, 0.0f), 0.0f) << eng::EaseName(e);
    EXPECT_EQ(eng::Evaluate(e, 1.0f), 1.0f) << eng::EaseName(e);
    // Outside [0, 1] the curve holds its end values.
    EXPECT_EQ(eng::Evaluate(e, -0.5f), 0.0f) << eng::EaseName(e);
    EXPECT_EQ(eng::Evaluate(e, 1.5f), 1.0f) << eng::EaseName(e);
  }
}

TEST(Ease, OutBackPeaksNearOnePointOneAndEndsAtOne) {
  float peak = 0.0f;
  // The peak lies near t = 0.58, between the table's samples, whose highest OutBack value is
  // 1.0876975 at 0.5. Steps of 0.0001 come close enough to it for the 0.001 tolerance below.
  for (int i = 0; i <= 10000; ++i) peak = std::max(peak, eng::Evaluate(Ease::OutBack, i / 1e4f));
  EXPECT_NEAR(peak, 1.1f, 0.001f);
  EXPECT_EQ(eng::Evaluate(Ease::OutBack, 1.0f), 1.0f);
  // Close to the end it comes down from above, not from below.
  EXPECT_GT(eng::Evaluate(Ease::OutBack, 0.999f), 1.0f);
}

}  // namespace
