// The artwork library: loading and its errors, pictures (missing ones included), the class
// contracts, and the demo library as a whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/picture_loader.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "support.h"
#include "tests/support/temp_dir.h"
#include "tests/demo/demo_classes.h"

using plat::Clip;
using plat::Library;

namespace {

using StageTest = test::StageTest;

// The test program's own folder for the files it writes.
std::string tempFile(const std::string& name, const std::string& text) {
    // Being static, the folder is made at the first call and shared by all later ones until the
    // program ends, so a returned path outlives the test that asked for it. Names must differ
    // between tests that need different contents.
    static romp::testing::TempDir dir("romp-platform-tests");
    return dir.write(name, text);
}

// Gives the message of a failed load, or "(loaded)" when nothing was thrown. That text holds no
// path, so a file that loads against expectation fails the callers' search for its name. Only
// std::runtime_error is caught: an exception of another type escapes and fails the test.
std::string loadError(const std::string& file) {
    try {
        Library::load(file);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST(LibraryLoad, AMissingOrInvalidFileThrowsNamingTheFile) {
    struct Case {
        const char* what;
        const char* text;   // null: no file at all
        const char* also;   // a further part of the message
    };
    // An entry with an empty last member asks only that the message names the file. The others
    // also quote the member, symbol or value at fault, so a load that fails for some different
    // reason does not pass for the expected one.
    for (Case k : {
             Case{"missing", nullptr, ""},
             Case{"not json", "{\"format\": ", ""},
             Case{"other format", R"({"format":"something/2","symbols":{}})", "format"},
             Case{"no symbols", R"({"format":"romp-library/1"})", "symbols"},
             Case{"unknown symbol placed", R"({"format":"romp-library/1","symbols":{"A":{"layers":[
                   {"instance":"x","symbol":"Nope"}]}}})", "Nope"},
             Case{"unknown picture placed", R"({"format":"romp-library/1","symbols":{"A":{"layers":[
                   {"instance":"x","picture":"nope"}]}}})", "nope"},
             Case{"label outside the frames", R"({"format":"romp-library/1","symbols":{"A":{"frames":2,
                   "labels":{"Far":3}}}})", "Far"},
             Case{"keys out of order", R"({"format":"romp-library/1","symbols":{"A":{"frames":9,"layers":[
                   {"instance":"x","symbol":"A","keys":[{"frame":5},{"frame":2}]}]}}})", "x"},
             Case{"unknown tween", R"({"format":"romp-library/1","symbols":{"A":{"layers":[
                   {"instance":"x","symbol":"A","keys":[{"tween":"bouncy"}]}]}}})", "bouncy"},
             Case{"root missing", R"({"format":"romp-library/1","root":"Main","symbols":{}})", "Main"},
             Case{"wrong type", R"({"format":"romp-library/1","symbols":{"A":{"frames":"many"}}})", "A"},
             Case{"layers not a list", R"({"format":"romp-library/1","symbols":{"A":{"layers":3}}})", "layers"},
             Case{"picture without a size", R"({"format":"romp-library/1","pictures":{"p":{"file":"p.svg"}},
                   "symbols":{}})", "picture p"},
             Case{"unknown path", R"({"format":"romp-library/1","symbols":{"A":{"layers":[
                   {"instance":"x","symbol":"A","keys":[{"path":"nowhere"}]}]}}})", "nowhere"},
             Case{"a point without y", R"({"format":"romp-library/1","paths":{"p":{"points":[[1]]}},
                   "symbols":{}})", "path p"},
             // Making a symbol makes what it places: a cycle would only end with the stack.
             Case{"a symbol placing itself", R"({"format":"romp-library/1","symbols":{"A":{"layers":[
                   {"instance":"x","symbol":"A"}]}}})", "cycle: A > A"},
             Case{"a cycle through others", R"({"format":"romp-library/1","symbols":{"A":{"layers":[
                   {"instance":"b","symbol":"B"}]},"B":{"layers":[{"instance":"c","symbol":"C"}]},
                   "C":{"layers":[{"instance":"p","picture":"p"},{"instance":"b","symbol":"B","from":2}],"frames":2}},
                   "pictures":{"p":{"file":"p.svg","width":1,"height":1}}})", "cycle: B > C > B"},
             // Numbers that do not fit what they size or count.
             Case{"frames beyond counting", R"({"format":"romp-library/1","symbols":{"A":{"frames":1e300}}})",
                  "\"frames\" must be a whole number from 1 to 100000, not 1e+300"},
             Case{"a fraction of a frame", R"({"format":"romp-library/1","symbols":{"A":{"frames":2.5}}})", "frames"},
             Case{"a key frame below 1", R"({"format":"romp-library/1","symbols":{"A":{"frames":2,"layers":[
                   {"instance":"x","picture":"p","keys":[{"frame":-3}]}]}},
                   "pictures":{"p":{"file":"p.svg","width":1,"height":1}}})", "\"frame\""},
             Case{"a negative colour", R"({"format":"romp-library/1","stage":{"color":-1},"symbols":{}})", "color"},
             Case{"a colour too large", R"({"format":"romp-library/1","stage":{"color":1e20},"symbols":{}})", "color"},
             Case{"a colour that is not hex", R"({"format":"romp-library/1","stage":{"color":"#12345G"},"symbols":{}})",
                  "#RRGGBB"},
             Case{"a stage too wide", R"({"format":"romp-library/1","stage":{"width":1e300},"symbols":{}})", "width"},
             Case{"no frames a second", R"({"format":"romp-library/1","stage":{"fps":0},"symbols":{}})", "fps"},
             Case{"a picture of no width", R"({"format":"romp-library/1","pictures":{"p":{"file":"p.svg",
                   "width":0,"height":10}},"symbols":{}})", "picture p: \"width\" must be from 1 to 4096, not 0"},
             Case{"a picture too high", R"({"format":"romp-library/1","pictures":{"p":{"file":"p.svg",
                   "width":10,"height":1e300}},"symbols":{}})", "height"},
             Case{"a picture below a pixel", R"({"format":"romp-library/1","pictures":{"p":{"file":"p.svg",
                   "width":1e-300,"height":10}},"symbols":{}})", "width"},
             // A picture's file is the library's, never another of the device's.
             Case{"a picture outside the folder", R"({"format":"romp-library/1","pictures":{"p":{"file":"../../x.svg",
                   "width":10,"height":10}},"symbols":{}})", "\"../../x.svg\" is outside"},
             Case{"a picture climbing out", R"({"format":"romp-library/1","pictures":{"p":{"file":"a/../../x.svg",
                   "width":10,"height":10}},"symbols":{}})", "outside"},
             Case{"a picture by absolute path", R"({"format":"romp-library/1","pictures":{"p":{"file":"/etc/passwd",
                   "width":10,"height":10}},"symbols":{}})", "outside"},
         }) {
        SCOPED_TRACE(k.what);
        // Hashing the case's description gives a file name of digits, free of the spaces and
        // quotes in the text, and each case writes to a name of its own. A null text writes
        // nothing and uses a path that does not exist.
        std::string file = k.text ? tempFile(std::string("bad-") + std::to_string(std::hash<std::string>{}(k.what)) + ".json", k.text)
                                  : "/nonexistent/romp/library.json";
        std::string msg = loadError(file);
        EXPECT_NE(msg.find(file), std::string::npos) << msg;
        // Searching for an empty string finds it at position 0, so this check passes by itself for
        // the cases that give no further part.
        EXPECT_NE(msg.find(k.also), std::string::npos) << msg;
        EXPECT_EQ(msg.find('\n'), std::string::npos) << "one line: " << msg;
    }
    // Only regular files of a bounded size are read: a FIFO (which would block for ever), a
    // device, a folder or a huge file fails at once with its own line.
    romp::testing::TempDir dir("romp-library-files");
    std::string fifo = (dir / "fifo.json").string(), huge = (dir / "huge.json").string();
    // An assertion that ends the test, because without the FIFO the load below would report a
    // missing file instead of an irregular one.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The temporary stream is destroyed at the end of this statement, which writes and closes the
    // file before it is resized.
    std::ofstream(huge) << "{";
    // One byte past the limit is the smallest size that must be refused. Extending the file this
    // way avoids writing its contents out.
    std::filesystem::resize_file(huge, plat::kLibraryFileLimit + 1);
    // A device such as /dev/zero never reports an end, so a size limit checked only after reading
    // to the end would not help. The type has to be checked first.
    const std::string notRegular = "is not a regular file";
    for (auto& [file, why] : std::vector<std::pair<std::string, std::string>>{
             {fifo, notRegular}, {"/dev/zero", notRegular}, {dir.path().string(), notRegular},
             {huge, "is larger than " + std::to_string(plat::kLibraryFileLimit) + " bytes"}})
        EXPECT_EQ(loadError(file), file + ": " + why);
    // Nesting deeper than any artwork needs is refused like a cycle, before it is made.
    std::string chain = R"({"format":"romp-library/1","symbols":{)";
    // S0 places S1, S1 places S2 and so on up to S70: 71 symbols in one line, none repeated. The
    // cycle check has nothing to find here, so only the depth limit can refuse it.
    for (int i = 0; i < 70; ++i)
        chain += "\"S" + std::to_string(i) + R"(":{"layers":[{"instance":"x","symbol":"S)" + std::to_string(i + 1) + "\"}]},";
    // The last symbol places nothing, which ends the chain. It also closes the list without a
    // trailing comma, keeping the JSON valid so that the depth is the only fault.
    chain += R"("S70":{}}})";
    EXPECT_NE(loadError(tempFile("deep.json", chain)).find("nests symbols more than 64 deep"), std::string::npos);
    // The runtime reports the same way: the one fatal error of the application.
    try {
        // The runtime is given a folder and looks for library.json in it, as the path expected in
        // the message shows.
        plat::Runtime rt("/nonexistent/romp/");
        FAIL() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/romp/library.json"), std::string::npos);
    }
    // ... and so for a library it cannot start, one without a root symbol.
    std::string rootless = tempFile("rootless.json", R"({"format":"romp-library/1","symbols":{"A":{}}})");
    try {
        // Loading and constructing share one try block. If the load itself threw, its message
        // would differ from the exact text compared below, so the test still tells the two
        // failures apart.
        plat::Runtime rt(Library::load(rootless));
        FAIL() << "made a runtime";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), rootless + ": \"root\" is missing");
    }
}

TEST(LibraryLoad, MembersMayComeInAnyOrderAndUnknownOnesAreSkipped) {
    // The same library twice: members in the order a person writes them, then reversed, with
    // a key that names a path before the paths, a layer whose start follows its keys, and
    // members this version does not know.
    const char* forward = R"({"format":"romp-library/1","root":"A",
      "paths":{"loop":{"points":[[0,0],[100,0]],"closed":false}},
      "symbols":{"A":{"frames":10,"labels":{"Go":4},"layers":[
        {"instance":"x","symbol":"B","from":3,"keys":[{"x":5,"tween":"linear"},{"frame":6,"path":"loop","along":0.5}]}]},
        "B":{}}})";
    // Here "layers" is read before "frames", "keys" before "from", and the symbols before the
    // paths. A parser that settled the defaults or looked up the path while reading would get
    // these wrong, so such values have to wait until the enclosing object is complete.
    const char* backward = R"({"symbols":{"B":{"comment":{"nested":[1,{"deep":true}]}},
        "A":{"layers":[{"keys":[{"tween":"linear","x":5},{"along":0.5,"path":"loop","frame":6}],"from":3,
                        "symbol":"B","instance":"x","future":[2]}],
             "labels":{"Go":4},"frames":10}},
      "paths":{"loop":{"closed":false,"points":[[0,0],[100,0]]}},
      "root":"A","format":"romp-library/1"})";
    // Both texts go through the same checks, so any difference in the result comes from the order
    // of the members or from the unknown ones.
    for (const char* text : {forward, backward}) {
        auto l = Library::parse(text, "", "inline.json");
        const plat::SymbolDef* a = l->symbol("A");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->frames, 10);
        EXPECT_EQ(a->labels.at("Go"), 4);
        ASSERT_EQ(a->layers.size(), 1u);
        const plat::PlacementDef& x = a->layers[0];
        EXPECT_EQ(x.from, 3);
        // The layer gives no end of its own. With 10 frames in the symbol and a start at 3, it
        // covers frames 3 to 10.
        EXPECT_EQ(x.to, 10);  // to the symbol's end, known only after the layers
        ASSERT_EQ(x.keys.size(), 2u);
        EXPECT_EQ(x.keys[0].frame, 3);  // the first key starts with the layer
        EXPECT_EQ(x.keys[0].tween, plat::Tween::Linear);
        EXPECT_EQ(x.keys[1].x, 5);  // carried over from the key before
        // The name "loop" has become an index into paths(), and 0 is the first and only path
        // there.
        EXPECT_EQ(x.keys[1].path, 0);
        EXPECT_EQ(x.keys[1].along, 0.5);
        // The points (0,0) and (100,0) lie 100 apart. The path is not closed, so no way back is
        // added to the length.
        EXPECT_EQ(l->paths().at(0).length, 100);
    }
}

TEST(LibraryLoad, ASymbolWrittenTwiceIsTheLaterOne) {
    // The earlier writing's key names a path; the later has none: nothing of the earlier stays.
    auto l = Library::parse(R"({"format":"romp-library/1",
      "paths":{"loop":{"points":[[0,0],[100,0]],"closed":false}},
      "symbols":{"A":{"frames":4,"layers":[{"instance":"x","symbol":"B","keys":[{"path":"loop"}]}]},
                 "B":{},
                 "A":{"frames":2,"layers":[{"instance":"y","symbol":"B"}]}}})",
                            "", "inline.json");
    const plat::SymbolDef* a = l->symbol("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->frames, 2);
    ASSERT_EQ(a->layers.size(), 1u);
    EXPECT_EQ(a->layers[0].instance, "y");
}

TEST_F(StageTest, AMissingOrUnreadablePictureLeavesItsObjectEmpty) {
    // This file exists but is no valid SVG, so the two pictures fail at different steps: one when
    // its file is opened, the other when its contents are parsed.
    std::string garbage = tempFile("garbage.svg", "<svg this is not");
    auto l = Library::parse(R"({"format":"romp-library/1",
      "pictures":{"gone":{"file":"pictures/none.svg","width":100,"height":100},
                  "bad":{"file":"garbage.svg","width":100,"height":100}},
      "symbols":{"S":{"layers":[{"instance":"Gone","picture":"gone"},
                                {"instance":"Bad","picture":"bad","keys":[{"x":200}]}]}}})",
                            std::filesystem::path(garbage).parent_path().string() + "/", "inline.json");
    // Pictures resolve against the given folder: the missing one is not there either.
    Clip* s = place(l, "S");
    for (const char* id : {"gone", "bad"}) {
        SCOPED_TRACE(id);
        // A failed picture still hands out a raster object whose ok() is false, not a null
        // pointer, so callers can ask it without a null check first.
        EXPECT_FALSE(l->picture(id)->raster(2)->ok());
        EXPECT_FALSE(l->picture(id)->opaqueAt(50, 50));
    }
    EXPECT_EQ(stage->hitTest({50, 50}), nullptr);
    // Bad is placed at x 200, so x 250 on the stage is the same spot inside it as x 50 inside
    // Gone.
    EXPECT_EQ(stage->hitTest({250, 50}), nullptr);
    std::vector<plat::DrawItem> items;
    // The list itself is not examined. Collecting the items and running a frame only have to get
    // through with rasters that are not ok, and afterwards both children are still in place.
    plat::collectDrawItems(*stage, items);
    stage->frame();
    EXPECT_EQ(s->numChildren(), 2);
}

TEST(Pictures, RastersAreStraightAlphaAtTheAskedScaleWithAShapeMask) {
    auto l = Library::load(test::kDemoDir + "library.json");
    auto ball = l->picture("ball");
    // This pointer keeps the raster alive for the reference taken from it, which is used to the
    // end of the test.
    auto kept = ball->raster(2);
    const auto& r = *kept;
    ASSERT_TRUE(r.ok());
    // The full size is that of the uncropped picture: 80 units at scale 2 give 160 pixels. The
    // stored w and h may be smaller, because empty borders are cropped.
    EXPECT_EQ(r.fullW, 160);
    EXPECT_EQ(r.fullH, 160);
    // Pixels of the whole raster; those cropped away are transparent.
    static const uint32_t kEmpty = 0;
    // Takes coordinates in the full raster and shifts them by the crop's corner. With x0 at 10,
    // for instance, column 12 is stored column 2, and column 5 becomes -5 and reads as empty. The
    // result points at four bytes in the order red, green, blue, alpha.
    auto px = [&](int x, int y) {
        x -= r.x0, y -= r.y0;
        bool in = x >= 0 && y >= 0 && x < r.w && y < r.h;
        return reinterpret_cast<const uint8_t*>(in ? &r.rgba[size_t(y * r.w + x)] : &kEmpty);
    };
    // The middle is the ball's red, opaque; the corner is empty.
    EXPECT_EQ(px(80, 100)[3], 255);
    EXPECT_EQ(px(80, 100)[0], 0xE9);
    EXPECT_EQ(px(80, 100)[1], 0x4F);
    EXPECT_EQ(px(0, 0)[3], 0);
    // On the soft edge the colour is the outline's, not darkened by its transparency.
    int edge = 0;
    // The upper left part of the raster holds a quarter of the disc's outline, with pixels of many
    // degrees of cover.
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 70; ++x) {
            auto* p = px(x, y);
            // Nearly clear pixels are left out because few steps of colour survive in them, and
            // nearly solid ones because transparency would hardly darken them. In between, the
            // check is sharp: at alpha 128, a red of 59 (0x3B) multiplied by alpha would read
            // about 30, far outside the tolerance of 12.
            if (p[3] <= 40 || p[3] >= 215) continue;
            ++edge;
            EXPECT_NEAR(p[0], 0x3B, 12) << x << "," << y;
            EXPECT_NEAR(p[1], 0x2A, 12) << x << "," << y;
        }
    // Without this count the loop could pass without having compared a single pixel.
    EXPECT_GT(edge, 10);
    // The same raster is handed out again; the mask follows the shape.
    EXPECT_EQ(ball->raster(2).get(), &r);
    // Mask coordinates are picture units measured from the origin, which is the ball's middle.
    EXPECT_TRUE(ball->opaqueAt(0, 0));
    // This point is inside the box, which runs from -40 to 40, but about 54 from the middle, so
    // outside the disc of radius 40.
    EXPECT_FALSE(ball->opaqueAt(-38, -38));
    // Values this large do not fit an int, and converting them to one is undefined in C++. The
    // range has to be checked while they are still doubles. NaN needs the same care, since every
    // ordered comparison with it is false.
    EXPECT_FALSE(ball->opaqueAt(1e12, -1e12));
    EXPECT_FALSE(ball->opaqueAt(std::nan(""), 0));
}

TEST(Pictures, ALargePictureIsDrawnInBandsWithoutSeams) {
    // At 2x, 2048 x 1024 pixels: made in bands of rows side by side. A disc filled with a
    // gradient from red at its top to yellow at its bottom shows a band drawn at the wrong
    // height, a row left undrawn, or an edge not bled (left black) in some band.
    plat::PictureAsset disc;
    disc.file = tempFile("disc.svg",
                         "<svg xmlns='http://www.w3.org/2000/svg' width='1024' height='512'>"
                         "<defs><linearGradient id='g' x1='0' y1='0' x2='0' y2='1'>"
                         "<stop offset='0' stop-color='#f00'/><stop offset='1' stop-color='#ff0'/>"
                         "</linearGradient></defs><circle cx='512' cy='256' r='200' fill='url(#g)'/></svg>");
    disc.width = 1024, disc.height = 512;
    disc.tileSide = 0;  // kept whole, to be read row by row
    auto kept = disc.raster(2);
    const auto& r = *kept;
    ASSERT_TRUE(r.ok());
    // The disc's box, with the margin kept for filtering.
    EXPECT_NEAR(r.x0, 624 - 2, 1);
    EXPECT_NEAR(r.y0, 112 - 2, 1);
    EXPECT_NEAR(r.w, 800 + 4, 2);
    EXPECT_NEAR(r.h, 800 + 4, 2);
    auto px = [&](int x, int y) { return reinterpret_cast<const uint8_t*>(&r.rgba[size_t(y - r.y0) * size_t(r.w) + size_t(x - r.x0)]); };
    for (int y = 120; y < 904; ++y) {
        SCOPED_TRACE(y);
        const double shade = 255.0 * (y + 0.5 - 112) / 800;
        ASSERT_EQ(px(1024, y)[3], 255);
        ASSERT_NEAR(px(1024, y)[1], shade, 3);
        // The disc's left side where the circle is, and the colour bled past it.
        const double dy = y + 0.5 - 512, side = 1024 - std::sqrt(400.0 * 400.0 - dy * dy);
        int first = r.x0, left = r.x0;
        while (px(first, y)[3] == 0) ++first;
        while (px(left, y)[3] < 128) ++left;
        ASSERT_NEAR(left, side, 1.5);
        ASSERT_EQ(px(first - 1, y)[3], 0);
        ASSERT_GT(px(first - 1, y)[0], 180);
    }
}

TEST(Pictures, ImpossibleSizesGiveNoRasterAndNoMask) {
    // Libraries refuse such sizes; a picture made in code may still have one.
    plat::PictureAsset flat;
    flat.file = test::kDemoDir + "pictures/ball.svg";
    // With no width there is no column to look up, so a point within the height is no more opaque
    // than the origin.
    flat.width = 0, flat.height = 40;
    EXPECT_FALSE(flat.opaqueAt(0, 0));
    EXPECT_FALSE(flat.opaqueAt(0, 20));
    // A raster past any screen's size is not attempted.
    auto ball = Library::load(test::kDemoDir + "library.json")->picture("ball");
    // At this scale an 80 unit picture would be 80 million pixels a side. The request yields a
    // raster that is not ok instead of an attempt to allocate it.
    EXPECT_FALSE(ball->raster(1e6)->ok());
    EXPECT_FALSE(ball->raster(300)->ok());  // 24000 pixels a side
    // 320 pixels a side: the refusals above come from the size, not from the picture.
    EXPECT_TRUE(ball->raster(4)->ok());
}

TEST(Pictures, ASourceGivesTheRastersAndMasksOfThePicturesItHoldsAndTheOthersComeFromTheirFiles) {
    auto l = Library::load(test::kDemoDir + "library.json");
    auto ball = l->picture("ball");
    ASSERT_GE(l->pictures().size(), 2u);
    const plat::PictureAsset* other = nullptr;
    // Leaves the last picture that is not the ball. The size asserted above guarantees there is
    // one, and the library keeps it alive for the raw pointer.
    for (auto& [id, p] : l->pictures())
        if (p != ball) other = p.get();
    // As the page's atlases cut them: the ball's right half drawn, in one colour, at any scale.
    plat::PictureAsset::setSource([&](const plat::PictureAsset& a, plat::PictureAsset::Raster& r) {
        // Returning false declines a picture, which is then rasterised from its own file. Identity
        // is compared by address, so only this library's ball is answered for.
        if (&a != ball.get()) return false;
        r.fullW = int(a.width), r.fullH = int(a.height);
        // For a width of 80 the crop starts at column 40 and is 40 wide. The left half is not
        // stored at all, and counts as transparent.
        r.x0 = r.fullW / 2, r.y0 = 0, r.w = r.fullW - r.x0, r.h = r.fullH;
        // One 32-bit value for each pixel, with red in the lowest byte and alpha in the highest:
        // opaque red.
        r.rgba.assign(size_t(r.w) * size_t(r.h), 0xFF0000FFu);
        return true;
    });
    // The source is shared by all pictures of the program and refers to locals of this test. The
    // destructor removes it even when an assertion returns early, and, being declared after those
    // locals, it runs before they are destroyed.
    struct Reset {
        ~Reset() { plat::PictureAsset::setSource(nullptr); }
    } reset;
    auto r = ball->raster(2);
    EXPECT_EQ(r->scale, 2);
    // The raster reports the scale that was asked for, though the source filled it at one pixel a
    // unit. Code that reads it has to work from fullW and not assume width times scale.
    EXPECT_EQ(r->fullW, int(ball->width));
    EXPECT_EQ(r->x0, int(ball->width) / 2);
    ASSERT_TRUE(r->ok());
    EXPECT_EQ(r->rgba[0], 0xFF0000FFu);
    // A quarter of 80 is 20, so this point falls in column 40 + 20 = 60, right of the crop's start
    // at 40. Its mirror image falls in column 20, left of it. The mask is thus made from the
    // source's pixels, not from the file.
    EXPECT_TRUE(ball->opaqueAt(ball->width / 4, 0)) << "the right half is drawn";
    EXPECT_FALSE(ball->opaqueAt(-ball->width / 4, 0)) << "the left half is not";
    auto o = other->raster(2);
    ASSERT_TRUE(o->ok());
    EXPECT_EQ(o->fullW, int(std::ceil(other->width * 2))) << "declined: rasterised from its file";
}

TEST(Pictures, EveryDemoPictureRasterisesInParallel) {
    auto l = Library::load(test::kDemoDir + "library.json");
    plat::PictureLoader loader(l, 2, 4, {}, 2);
    // The rasters are checked only after all of the loader's work is done, so the loop does not
    // race with its threads.
    loader.waitAll();
    for (auto& [id, p] : l->pictures()) {
        const auto& r = *p->raster(2);
        EXPECT_TRUE(r.ok()) << id;
        EXPECT_EQ(r.fullW, int(std::ceil(p->width * 2))) << id;
    }
}

TEST(Pictures, ALoaderTellsWhenTheLastOfSomeOfItsPicturesWasMade) {
    auto l = Library::load(test::kDemoDir + "library.json");
    std::vector<const plat::PictureAsset*> all;
    for (auto& [id, p] : l->pictures()) all.push_back(p.get());
    ASSERT_GE(all.size(), 2u);
    // The two lists share no picture and together make up the whole, which the last comparison
    // relies on.
    std::vector<const plat::PictureAsset*> first{all[0]}, rest(all.begin() + 1, all.end());
    plat::PictureLoader loader(l, 2, 2, first, 2);
    loader.waitFirst();
    // The answer is empty until every picture of the list is made, and then holds the moment the
    // last of them was. Hence it is tested before it is dereferenced.
    auto firstMade = loader.doneWith(first);
    ASSERT_TRUE(firstMade);
    EXPECT_FALSE(loader.doneWith(all)) << "the rest is not started yet";
    loader.waitAll();
    auto allMade = loader.doneWith(all);
    ASSERT_TRUE(allMade);
    EXPECT_GE(*allMade, *firstMade);
    // If the first were made at 5 and the others at 7 and 9, both lists would answer 9.
    EXPECT_EQ(loader.doneWith(rest), allMade) << "the first picture was made before the others";
}

// ---------------------------------------------------------------- contracts

TEST(Contracts, EachBrokenPromiseIsNamedWithWhatWasExpected) {
    auto l = test::lib(R"({"format":"romp-library/1","symbols":{
      "Ride":{"frames":10,"labels":{"OFF":1,"ON":4},"layers":[{"instance":"Seat","symbol":"Seat"}]},
      "Seat":{"layers":[{"instance":"Lapin","symbol":"Kid"}]},
      "Kid":{}}})");
    struct Case {
        const char* what;
        plat::Contract contract;
        std::vector<std::string> parts;  // each must be in the one message
    };
    // A label with frame 0 promises only that the label exists, on whichever frame. Any other
    // number also fixes the frame: ON sits on 4, so a promise of 2 is broken. A dot in a child's
    // name steps into that child.
    for (auto& k : std::vector<Case>{
             {"missing label", {.labels = {{"Touch", 0}}}, {"Ride", "\"Touch\"", "missing label"}},
             {"missing label with frame", {.labels = {{"Touch", 6}}}, {"Ride", "\"Touch\"", "frame 6"}},
             {"label on the wrong frame", {.labels = {{"ON", 2}}}, {"Ride", "\"ON\"", "frame 4", "frame 2"}},
             {"missing child", {.children = {"Wheel"}}, {"Ride", "\"Wheel\"", "child"}},
             {"missing nested child", {.children = {"Seat.Renard"}}, {"Ride", "\"Seat.Renard\"", "Renard"}},
             {"too few frames", {.minFrames = 12}, {"Ride", "10", "12"}},
         }) {
        SCOPED_TRACE(k.what);
        // A registry for each case keeps the program's shared one unchanged and leaves just one
        // contract to check.
        plat::ClassRegistry reg;
        reg.add<Clip>("Ride", k.contract);
        auto problems = l->checkContracts(reg);
        // Exactly one problem: a broken promise must not be reported twice or bring others with
        // it. The assertion also guards the use of the first element below.
        ASSERT_EQ(problems.size(), 1u);
        for (auto& part : k.parts) EXPECT_NE(problems[0].find(part), std::string::npos) << problems[0];
    }
    // Promises kept: nothing to say.
    plat::ClassRegistry ok;
    // Ride has exactly 10 frames, so this also shows that the minimum is inclusive.
    ok.add<Clip>("Ride", {.labels = {{"OFF", 1}, {"ON", 4}}, .children = {"Seat", "Seat.Lapin"}, .minFrames = 10});
    EXPECT_TRUE(l->checkContracts(ok).empty());
}

TEST(Contracts, TheDemoLibraryKeepsTheDemoClassesPromises) {
    plat::ClassRegistry reg;
    demo::registerDemoClasses(reg);
    auto l = Library::load(test::kDemoDir + "library.json");
    auto problems = l->checkContracts(reg);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
    // Checked apart from the contracts: each class registered under a symbol name needs a symbol
    // of that name in the artwork.
    for (auto& [symbol, entry] : reg.all()) EXPECT_TRUE(l->symbol(symbol)) << symbol;
}

// ---------------------------------------------------------------- the demo library

TEST_F(StageTest, CodeCreatesAClipOfAClassByItsSymbolName) {
    // The shared registry is filled before anything is created, because creating a symbol takes
    // its class from there.
    plat::ClassRegistry& reg = plat::classes();
    demo::registerDemoClasses(reg);
    auto l = Library::load(test::kDemoDir + "library.json");
    // The cast gives null if the symbol was made as a plain Clip, so the assertion after it checks
    // the choice of class.
    auto ball = std::dynamic_pointer_cast<demo::DemoBall>(l->create("DemoBall"));
    ASSERT_TRUE(ball);
    EXPECT_FALSE(ball->isPlaying()) << "its frame 1 action ran";
    EXPECT_TRUE(ball->getChildByName("Skin"));
    EXPECT_EQ(ball->field("bounces"), plat::Value(0.0));
    auto plain = l->create("DemoTree");
    ASSERT_TRUE(plain);
    // typeid compares the exact type. A dynamic_cast to Clip would also accept a derived class.
    EXPECT_EQ(typeid(*plain), typeid(Clip));
    EXPECT_EQ(l->create("NoSuchSymbol"), nullptr);
}

TEST_F(StageTest, TheDemoLibraryRunsThroughTheRuntime) {
    demo::registerDemoClasses(plat::classes());
    plat::Runtime rt(test::kDemoDir);
    // The fixture has a stage of its own; from here on the current one must be the runtime's.
    plat::Stage::setCurrent(&rt.stage());
    rt.start();
    Clip* root = rt.root();
    ASSERT_TRUE(root);
    EXPECT_EQ(rt.stage().backgroundColor, 0x8FD3F4u);
    EXPECT_EQ(root->currentLabel(), "Title");
    EXPECT_FALSE(root->clip("Ball")->visible()) << "hidden by the block's set-up";
    // The road is not merely hidden on the title frame: it is no child of the root until the Park
    // frame places it.
    EXPECT_FALSE(root->clip("Road"));
    // The cloud eases along: slow at first, fastest halfway.
    Clip* sky = root->clip("Sky");
    auto* cloud = sky->getChildByName("Cloud");
    EXPECT_FALSE(cloud->touchable);
    std::vector<double> xs;
    // Each position is noted before its frame runs, so the first entry is the starting place and
    // entries 14 and 15 lie around the middle of the 29.
    for (int i = 0; i < 29; ++i) {
        xs.push_back(cloud->x());
        rt.stage().frame();
    }
    EXPECT_DOUBLE_EQ(xs.front(), 120);
    EXPECT_LT(xs[1] - xs[0], xs[15] - xs[14]);
    EXPECT_EQ(root->currentFrame(), 1) << "the root stood still";
    // Sent to the park, the road appears with its car on the loop.
    root->gotoAndStop("Park");
    Clip* road = root->clip("Road");
    ASSERT_TRUE(road);
    Clip* car = road->clip("Car");
    ASSERT_TRUE(car && car->getChildByName("Body"));
    EXPECT_DOUBLE_EQ(car->x(), 100);
    EXPECT_DOUBLE_EQ(car->y(), 680);
    // After 20 frames the car is still on the loop's first straight: x has grown while y and the
    // rotation are unchanged.
    for (int i = 0; i < 20; ++i) rt.stage().frame();
    EXPECT_GT(car->x(), 100);
    EXPECT_DOUBLE_EQ(car->y(), 680);
    EXPECT_DOUBLE_EQ(car->rotation(), 0);
    // 28 frames in all bring it to the corner at x 900, where the direction of the path, and with
    // it the car, turns by 90 degrees.
    for (int i = 0; i < 8; ++i) rt.stage().frame();
    EXPECT_DOUBLE_EQ(car->x(), 900);
    EXPECT_DOUBLE_EQ(car->rotation(), 90) << "turned down the loop's right side";
    std::vector<plat::DrawItem> items;
    plat::collectDrawItems(rt.stage(), items);
    auto sign = std::find_if(items.begin(), items.end(), [&](auto& d) { return d.asset == rt.library()->picture("sign").get(); });
    // Ends the test if the sign is not drawn, since the end iterator must not be dereferenced
    // below.
    ASSERT_NE(sign, items.end());
    // The sign stands turned in depth: its nearer (right) edge is drawn taller than the far one.
    double left = sign->corners[3].y - sign->corners[0].y, right = sign->corners[2].y - sign->corners[1].y;
    // The corners run top left, top right, bottom right, bottom left, so each difference is the
    // height of one side. A flat sign would have equal sides; with a left side of 100 the right
    // must be more than 105.
    EXPECT_GT(right, left * 1.05);
}

}  // namespace
