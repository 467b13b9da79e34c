// Printed forms of values and the comment rule of script lines.
#include <gtest/gtest.h>

#include "tools/romp_sim/sim.h"

using namespace romp::sim;

// Pins the exact text that the simulator prints for numbers, values and colours, and how it reads
// script lines back. The same printed forms serve both sides of a comparison: an expected value is
// first rewritten as it would be printed, so equal values match as strings. Each test is a table
// of literal inputs and outputs.
TEST(SimFormat, Numbers) {
    struct Case {
        double v;
        const char* printed;
    };
    // Output is rounded to six decimals, then trailing zeros go, so 2.9999999 gives "3". A value
    // that rounds to zero loses its sign, and large values get no exponent.
    for (auto [v, printed] : std::initializer_list<Case>{{0, "0"},
                                                         {-0.0, "0"},
                                                         {-0.0000001, "0"},
                                                         {42, "42"},
                                                         {-3, "-3"},
                                                         {0.5, "0.5"},
                                                         {1.0 / 3, "0.333333"},
                                                         {2.9999999, "3"},
                                                         {-1.25, "-1.25"},
                                                         {1e9 + 0.5, "1000000000.5"}})
        EXPECT_EQ(formatNumber(v), printed) << v;
}

TEST(SimFormat, ValuesAndColours) {
    EXPECT_EQ(formatValue(plat::Value{}), "null");
    EXPECT_EQ(formatValue(plat::Value{std::string()}), "null");
    EXPECT_EQ(formatValue(plat::Value{true}), "true");
    EXPECT_EQ(formatValue(plat::Value{std::string("Draging")}), "Draging");
    EXPECT_EQ(formatValue(plat::Value{plat::ColorTransform::tint(0x35A1C5)}), "tint #35A1C5");
    EXPECT_EQ(formatValue(plat::Value{plat::ObjectRef{}}), "null");  // unset, or gone
    EXPECT_EQ(formatValue(plat::Value{plat::ObjectList{}}), "[]");

    EXPECT_EQ(formatColor({}), "identity");
    EXPECT_EQ(formatColor(plat::ColorTransform::tint(0x0a0B0c)), "tint #0A0B0C");
    plat::ColorTransform fading = plat::ColorTransform::tint(0xFF0000);
    fading.alphaMultiplier = 0.5;  // no longer a plain tint
    // The long form lists red, green, blue and alpha: the tint zeroes the colour multipliers and
    // puts 0xFF, 255, in the red offset.
    EXPECT_EQ(formatColor(fading), "mult 0 0 0 0.5 offset 255 0 0 0");
}

TEST(SimFormat, ExpectedValuesCompareAsPrinted) {
    EXPECT_EQ(normaliseExpected(" 100.0 "), "100");
    EXPECT_EQ(normaliseExpected("0.1234567"), "0.123457");
    EXPECT_EQ(normaliseExpected("tint #ff8800"), "tint #FF8800");
    EXPECT_EQ(normaliseExpected("Draging"), "Draging");
    // Text that only starts with a number is left whole, not cut to 12.
    EXPECT_EQ(normaliseExpected("12abc"), "12abc");
}

TEST(SimFormat, CommentsSpareColours) {
    EXPECT_EQ(stripComment("# whole line"), "");
    EXPECT_EQ(stripComment("tick 3 # then stop"), "tick 3 ");
    EXPECT_EQ(stripComment("expect A.colorTransform = tint #FF8800"), "expect A.colorTransform = tint #FF8800");
    // Both marks follow a space, yet only the second starts a comment; the space before it stays
    // in the result.
    EXPECT_EQ(stripComment("expect A.colorTransform = tint #FF8800 # orange"),
              "expect A.colorTransform = tint #FF8800 ");
    EXPECT_EQ(stripComment("print A.name#x"), "print A.name#x");
}
