// Least-squares FIR design: wishes a short symmetric filter can meet exactly are met exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/FirDesign.h"

namespace {

TEST(FirDesign, LeastSquaresMeetsExactlyRealisableWishes) {
    // A flat wish over the whole band is met by a unit impulse at the centre.
    const std::vector<FirDesign::Band> flat = {{0.0, 0.5, [](double) { return 1.0; }, 1.0}};
    const std::vector<double> impulse = FirDesign::leastSquares(9, flat);
    ASSERT_EQ(impulse.size(), 9u);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(impulse[static_cast<std::size_t>(k)], k == 4 ? 1.0 : 0.0, 1e-12);
    // A cosine wish is met by a three-tap filter; an even tap count is made odd.
    const std::vector<FirDesign::Band> cosine = {
        {0.0, 0.5, [](double f) { return 0.5 + 0.5 * std::cos(2.0 * M_PI * f); }, 1.0}};
    const std::vector<double> smooth = FirDesign::leastSquares(6, cosine);
    ASSERT_EQ(smooth.size(), 7u);
    const double expected[7] = {0.0, 0.0, 0.25, 0.5, 0.25, 0.0, 0.0};
    for (int k = 0; k < 7; ++k) EXPECT_NEAR(smooth[static_cast<std::size_t>(k)], expected[k], 1e-12);
    // No bands: nothing to fit, silence rather than garbage.
    for (double x : FirDesign::leastSquares(5, {})) EXPECT_EQ(x, 0.0);
}

}  // namespace
