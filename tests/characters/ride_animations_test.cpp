// The ride classes' own timelines: rest, occupied and touch runs with their sounds.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "characters/MecaDropable.h"
#include "world.h"

using romp::MecaDropable;
using romp::testing::square;
using romp::testing::World;

namespace {

// The rides' labels are those their classes declare; some drawings run on past the last action.
struct Layout {
    const char* cls;
    int frames;
    std::map<std::string, int> open;  // labels the class lets lie anywhere
};

const Layout kLayouts[] = {
    {"Balancoire_A", 95, {}}, {"Cheval_A", 95, {}},   {"Tourniquet_A", 45, {}},   {"Liane0", 60, {}},
    {"Bush_A0", 100, {}},     {"Bush_B0", 100, {}},   {"Toboggan_A", 60, {}},     {"Train_Station0", 77, {}},
    {"Towel0", 8, {{"ON", 2}}}, {"TapeCul_A00", 60, {}}, {"TapeCul_B00", 60, {}},
};

// One ride of class `cls` in a scene, named `instance`.
std::string rideScene(const Layout& l, const char* instance) {
    const std::string copies = romp::testing::characterCopies(30, -20);
    return R"({"Copy":{"frames":1,"layers":[)" + square() + "]}," +
           romp::testing::declared(l.cls, "", l.frames, l.open, copies) +
           R"("Scene":{"frames":1,"layers":[{"instance":")" + instance + R"(","symbol":")" + l.cls +
           R"(","keys":[{"x":300,"y":300}]}]}})";
}

const Layout& layout(const std::string& cls) {
    for (auto& l : kLayouts)
        if (cls == l.cls) return l;
    throw std::runtime_error("no layout " + cls);
}

struct RideRun {
    const char* cls;
    const char* instance;
    bool occupied;
    const char* start;  // label jumped to with gotoAndPlay; "" for the ride as constructed
    int ticks;
    // Sounds as "frame:Sound", the frame being where the playhead stood after the sound's step.
    const char* sounds;
    int endFrame;
    bool endPlaying;
};

const RideRun kRuns[] = {
    // Rest runs: a new ride plays to its stop and rests.
    {"Balancoire_A", "Balancoire", false, "", 20, "", 5, false},
    {"Toboggan_A", "Toboggan", false, "", 20, "", 4, false},
    {"Train_Station0", "Train_Station", false, "", 20, "", 9, false},
    // Swing and spring horse: loops while occupied, touch run ends on "OFF".
    {"Balancoire_A", "Balancoire", true, "ON", 50, "10:Swishes_2 34:Swishes_1 10:Swishes_2", 15, true},
    {"Balancoire_A", "Balancoire", false, "Touch", 60, "54:Swishes_2 71:Swishes_1", 1, false},
    {"Balancoire_A", "Balancoire", false, "ON", 100, "10:Swishes_2 34:Swishes_1 54:Swishes_2 71:Swishes_1", 1, false},
    {"Cheval_A", "Cheval", true, "ON", 50, "15:Rocking_Chair_1 33:Rocking_Chair_2 15:Rocking_Chair_1", 15, true},
    {"Cheval_A", "Cheval", false, "Touch", 60, "55:Rocking_Chair_1 69:Rocking_Chair_2", 1, false},
    // Carousel: a creak at every turn while occupied; a silent touch run.
    {"Tourniquet_A", "Tourniquet", true, "ON", 20, "6:Tourniquet_01 6:Tourniquet_01", 10, true},
    {"Tourniquet_A", "Tourniquet", false, "Touch", 30, "", 1, false},
    // Vine: its touch run wraps to frame 1 and rests on frame 5.
    {"Liane0", "Liane_1", true, "ON", 40, "6:Rope_1 24:Rope_2 6:Rope_1", 10, true},
    {"Liane0", "Liane_1", false, "Touch", 30, "43:Rope_1 53:Rope_2", 5, false},
    // Bushes: empty at a check goes to rest; the touch run opens with a drum.
    {"Bush_A0", "Bush_1", true, "ON", 90, "6:Swishes_3 59:Swishes_4 6:Swishes_3", 12, true},
    {"Bush_A0", "Bush_1", false, "ON", 60, "6:Swishes_3", 5, false},
    {"Bush_A0", "Bush_1", false, "Touch", 20, "91:Bongos_4", 5, false},
    {"Bush_B0", "Bush_2", true, "ON", 90, "6:Swishes_1 59:Swishes_2 6:Swishes_1", 12, true},
    {"Bush_B0", "Bush_2", false, "Touch", 20, "91:Bongos_3", 5, false},
    // Slide: one way down, then it waits at the foot.
    {"Toboggan_A", "Toboggan", true, "ON", 60, "8:Toboggan", 50, false},
    {"Toboggan_A", "Toboggan", false, "Touch", 20, "", 1, false},
    // Station: waits at frame 24 while occupied; rests on "OFF" when empty; the touch knocks.
    {"Train_Station0", "Train_Station", true, "ON", 30, "", 24, false},
    {"Train_Station0", "Train_Station", false, "ON", 30, "", 1, false},
    {"Train_Station0", "Train_Station", false, "Touch", 20, "1:House_B", 9, false},
    {"Train_Station0", "Train_Station", true, "LocoInside", 80, "", 24, false},
    // Seesaw: only the first half creaks, twice per loop.
    {"TapeCul_A00", "TapeCul_A", true, "", 75, "12:Creaking_1 42:Creaking_2 12:Creaking_1", 16, true},
    {"TapeCul_B00", "TapeCul_B", true, "", 75, "", 16, true},
};

TEST(RideAnimations, RunsPlayTheirSoundsOnTheirFramesAndEndWhereTheyShould) {
    for (const RideRun& r : kRuns) {
        SCOPED_TRACE(std::string(r.cls) + " " + (r.occupied ? "occupied" : "empty") + " from \"" + r.start + "\"");
        World w(rideScene(layout(r.cls), r.instance));
        auto* ride = w.get<MecaDropable>(r.instance);
        ASSERT_NE(ride, nullptr);
        ride->IsEmpty = !r.occupied;
        std::ostringstream got;
        auto note = [&] {
            for (auto& s : w.sounds()) got << (got.tellp() ? " " : "") << ride->currentFrame() << ":" << s;
        };
        if (*r.start) ride->gotoAndPlay(r.start);
        note();
        for (int i = 0; i < r.ticks; ++i) {
            w.frames(1);
            note();
        }
        EXPECT_EQ(got.str(), r.sounds);
        EXPECT_EQ(ride->currentFrame(), r.endFrame);
        EXPECT_EQ(ride->isPlaying(), r.endPlaying);
    }
}

TEST(RideAnimations, StationEmptiedWhileWaitingKeepsItsLabelAndRestsAfterTheNextCall) {
    World w(rideScene(layout("Train_Station0"), "Train_Station"));
    auto* st = w.get<MecaDropable>("Train_Station");
    st->IsEmpty = false;
    st->gotoAndPlay("ON");
    w.frames(20);
    EXPECT_EQ(st->currentFrame(), 24);
    st->IsEmpty = true;  // a touch took the passenger out
    EXPECT_EQ(st->currentLabel(), "ON");
    st->gotoAndPlay("LocoInside");
    w.frames(51 + 14);
    EXPECT_EQ(st->currentFrame(), 1);
    EXPECT_FALSE(st->isPlaying());
}

TEST(RideAnimations, TowelsPickARandomLookAndWrapToOn) {
    World w(rideScene(layout("Towel0"), "Towel1"));
    auto* t = w.get<MecaDropable>("Towel1");
    for (auto [draw, look] : {std::pair{0.0, 2}, {0.5, 5}, {0.999, 7}}) {
        plat::rng().queue(draw);
        t->gotoAndPlay(1);
        EXPECT_EQ(t->currentFrame(), look);
        EXPECT_FALSE(t->isPlaying());
    }
    plat::TouchEvent e;
    t->onTouch(e);  // from look 7: frame 8 sends it to "ON"
    EXPECT_EQ(t->currentFrame(), 2);
    EXPECT_EQ(t->currentLabel(), "ON");
    EXPECT_FALSE(t->isPlaying());
}

TEST(RideAnimations, SecondSeesawHalfHoldsItsCopiesAtItsOriginInDepth) {
    World w(rideScene(layout("TapeCul_B00"), "TapeCul_B"));
    auto* half = w.get<MecaDropable>("TapeCul_B");
    for (const char* n : {"Renard", "Mirou", "Lapin", "Ecureuil", "Cochon"}) {
        SCOPED_TRACE(n);
        auto* copy = half->getChildByName(n);
        ASSERT_TRUE(copy->placement3D().has_value());
        EXPECT_EQ(copy->x(), 0);
        EXPECT_EQ(copy->y(), 0);
        w.frames(7);
        EXPECT_EQ(copy->x(), 0);  // the timeline does not take it back
        // Depth 0 without rotation draws exactly where the 2D placement would.
        auto p = copy->localToGlobal({10, 10});
        EXPECT_NEAR(p.x, 310, 1e-9);
        EXPECT_NEAR(p.y, 310, 1e-9);
    }
}

}  // namespace
