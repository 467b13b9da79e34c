// The loader's limits on an SVG picture: each hostile construct is refused by the limit it is
// over, and every picture of the toy's own is within all of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/svg_limits.h"

namespace {

// Puts small pieces of SVG into a complete document, passes its text to svgOverLimits() and looks
// at the message that comes back, where an empty string means the picture is accepted. Most cases
// go far over one limit and must be refused with the message of that limit, not merely refused.
// The last test runs the same check over the picture files on disk, so that limits made tighter
// cannot shut out a picture in use.
std::string wrap(const std::string& body, const std::string& defs = "") {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"100\" "
           "height=\"100\" viewBox=\"0 0 100 100\"><defs>" + defs + "</defs>" + body + "</svg>";
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(SvgLimits, EachHostileConstructIsRefusedByItsLimit) {
    // Mask m0 is drawn through m1, m1 through m2 and so on up to m1999, whose own reference names
    // no mask. No step is repeated, so the chain is long without being a cycle.
    std::string masks;
    for (int i = 0; i < 2000; ++i)
        masks += "<mask id=\"m" + std::to_string(i) + "\"><rect width=\"100\" height=\"100\" mask=\"url(#m" +
                 std::to_string(i + 1) + ")\"/></mask>";
    std::string uses = "<g id=\"u0\"><rect width=\"1\" height=\"1\"/></g>";
    // Each group uses the one before it ten times, so u7 stands for 10^7 rectangles although the
    // text holds about 70 use elements. Counting the elements as written would miss it.
    for (int i = 1; i < 8; ++i)
        uses += "<g id=\"u" + std::to_string(i) + "\">" +
                repeat("<use xlink:href=\"#u" + std::to_string(i - 1) + "\"/>", 10) + "</g>";
    // The starting point counts too: M plus 100,000 lines gives the 100001 expected below. The
    // coordinates stay between 0 and 99, so it is the number of points that is over a limit, not
    // their size.
    std::string points = "M0,0";
    for (int i = 0; i < 100000; ++i) points += " L" + std::to_string(i % 100) + "," + std::to_string(i * 7 % 100);
    // A PNG header of 20000 x 20000, in base64.
    const std::string bigPng = "iVBORw0KGgoAAAANSUhEUgAATiAAAE4gCAYAAAA";
    struct Case {
        const char* what;
        std::string svg;
        // The comma after a number ends it, so "5000," does not match 50000. The depth is reported
        // as 65 and not 200, the elements as 20001 and not 30000: those two counts stop before the
        // whole picture has been counted.
        const char* limit;  // how the message begins
    } cases[] = {
        {"text at font size 1e8", wrap("<text x=\"10\" y=\"50\" font-size=\"1e8\">Romp</text>"), "a font size: 100000000,"},
        {"a font size in a style", wrap("<text style=\"font-size: 5000px\">Romp</text>"), "a font size: 5000,"},
        {"2,000 chained masks", wrap("<rect width=\"100\" height=\"100\" mask=\"url(#m0)\"/>", masks),
         "references followed one after another"},
        {"a cycle of references", wrap("<use href=\"#a\"/>", "<g id=\"a\"><use href=\"#b\"/></g><g id=\"b\"><use href=\"#a\"/></g>"),
         "references followed one after another"},
        {"uses of uses, ten each, seven deep", wrap("<use xlink:href=\"#u7\"/>", uses),
         "elements drawn once every reference is followed"},
        {"numOctaves=1e9",
         wrap("<rect filter=\"url(#f)\"/>", "<filter id=\"f\"><feTurbulence numOctaves=\"1e9\"/></filter>"),
         "octaves of a turbulence filter: 1000000000,"},
        {"a blur of 1e5", wrap("<rect filter=\"url(#f)\"/>", "<filter id=\"f\"><feGaussianBlur stdDeviation=\"1e5\"/></filter>"),
         "a filter's blur"},
        {"a path of 100,000 points", wrap("<path d=\"" + points + "\" stroke-dasharray=\"1\"/>"), "points in one path: 100001,"},
        {"dashes of 0.0001 in a sheet",
         wrap("<style>path { stroke-dasharray: 0.0001 }</style><path d=\"M0,0 L1000,1000\" stroke=\"#000\"/>"),
         "dashes in the dashed lines"},
        {"a 20000 x 20000 data: picture",
         wrap("<image width=\"100\" height=\"100\" xlink:href=\"data:image/png;base64," + bigPng + "\"/>"),
         "pixels of an embedded picture: 400000000,"},
        {"a data: picture of no readable size", wrap("<image href=\"data:image/svg+xml,%3Csvg/%3E\"/>"),
         "pixels of an embedded picture: unbounded,"},
        {"groups 200 deep", wrap(repeat("<g>", 200) + repeat("</g>", 200)), "elements inside one another: 65,"},
        {"30,000 circles", wrap(repeat("<circle r=\"1\"/>", 30000)), "elements: 20001,"},
        {"an entity declaration", "<!DOCTYPE svg [<!ENTITY a \"aaaa\">]>" + wrap("<text>&a;</text>"), "entity declarations"},
        {"a scale of 1e9", wrap("<g transform=\"scale(1e9)\"><rect width=\"1\" height=\"1\"/></g>"),
         "the size of a number: 1000000000,"},
    };
    for (const Case& c : cases) {
        std::string problem = plat::svgOverLimits(c.svg);
        // Searching backwards from position 0 can match only at the very start, so this tests how
        // the message begins. An empty message, meaning the picture passed, fails here.
        EXPECT_EQ(problem.rfind(c.limit, 0), 0u) << c.what << ": " << problem;
    }
    // What the toy's pictures hold, and a small picture embedded, pass.
    const std::string smallPng = "iVBORw0KGgoAAAANSUhEUgAAADAAAAAUCAYAAAA";
    EXPECT_EQ(plat::svgOverLimits(wrap("<image href=\"data:image/png;base64," + smallPng + "\"/>")), "");
    // Dashes and a reference to a clip path are accepted in ordinary amounts: the limits refuse
    // quantities, not the constructs themselves.
    EXPECT_EQ(plat::svgOverLimits(wrap("<path d=\"M0,0 L90,90\" stroke-dasharray=\"10 14\" clip-path=\"url(#c)\"/>",
                                       "<clipPath id=\"c\"><circle r=\"30\"/></clipPath>")),
              "");
}

TEST(SvgLimits, EveryPictureOfTheToyIsWithinThem) {
    int n = 0;
    // The folder's name is appended directly, so ROMP_ASSETS_DIR must end in a slash. Folders
    // inside these two are not searched.
    for (const char* dir : {"pictures", "quit"})
        for (const auto& e : std::filesystem::directory_iterator(std::string(ROMP_ASSETS_DIR) + dir)) {
            if (e.path().extension() != ".svg") continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(plat::svgOverLimits(text), "") << e.path();
            ++n;
        }
    // Without this, folders holding no SVG files would let the test pass with nothing checked. It
    // also fails if the pictures drop to 500 or fewer.
    EXPECT_GT(n, 500);
}

}  // namespace
