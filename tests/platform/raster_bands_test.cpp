// Work on a large raster in bands: how many bands, and memory made ready for one.
#include "platform/raster_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace {

TEST(RasterBands, SmallOnesStayWholeAndLargeOnesSplitIntoAFewOfWholeRows) {
    struct Case {
        int w, h, atLeast, atMost;
    };
    const std::vector<Case> cases = {
        {0, 0, 1, 1},        // nothing
        {200, 200, 1, 1},    // an icon at 2x
        {2048, 1536, 4, 8},  // the whole stage at 2x
        {1000000, 3, 3, 3},  // never more bands than rows
        {3072, 2304, 8, 8},  // the whole stage at 3x: still a few
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const int n = plat::rasterBands(c.w, c.h);
        EXPECT_GE(n, c.atLeast);
        EXPECT_LE(n, c.atMost);
        // The bands' rows cover the rows once, in order.
        EXPECT_EQ(plat::bandStart(c.h, 0, n), 0);
        EXPECT_EQ(plat::bandStart(c.h, n, n), c.h);
        for (int b = 0; b < n; ++b) EXPECT_LE(plat::bandStart(c.h, b, n), plat::bandStart(c.h, b + 1, n));
    }
}

TEST(RasterBands, ClearedPixelsAreTransparentWhateverTheVectorHeldAndEveryBandRuns) {
    // Memory used before (a picture's own pixels, capacity to spare) as well as fresh memory.
    for (size_t n : {size_t(0), size_t(17), size_t(3) << 20}) {
        SCOPED_TRACE(n);
        std::vector<uint32_t> px(n + 1000, 0xFFFFFFFFu);
        plat::assignCleared(px, n);
        ASSERT_EQ(px.size(), n);
        EXPECT_TRUE(std::all_of(px.begin(), px.end(), [](uint32_t p) { return p == 0; }));
        std::vector<uint32_t> fresh;
        plat::assignCleared(fresh, n);
        ASSERT_EQ(fresh.size(), n);
        EXPECT_TRUE(std::all_of(fresh.begin(), fresh.end(), [](uint32_t p) { return p == 0; }));
    }
    std::vector<std::atomic<int>> ran(5);
    plat::inBands(5, [&](int b) { ++ran[size_t(b)]; });
    for (auto& r : ran) EXPECT_EQ(r, 1);
}

}  // namespace
