// Stepped sequences (their notes and the station clock), balloons, and the signs.
#include <gtest/gtest.h>

#include "props/SteppedSequences.h"
#include "world.h"

using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// Taps props and checks the sound and the drawing that each tap brings. The sequence test builds a
// fresh World for each case, with the sequenceRows() symbols and a wrapper that holds one of them
// as a named child, then taps through the whole cycle twice. The balloon and sign tests also let
// frames pass, because their animations run on by themselves after a touch. Sounds have to be read
// between touches, or those of one touch would be counted with the next.
std::string sequences() {
    std::string s;
    // Drawn, so that a touch on a sequence child (the lighthouse's tower) finds it.
    for (auto& row : romp::sequenceRows()) {
        // Frame 1 is the drawing at rest, so n steps get n + 1 frames and there is room to move
        // one frame on for each.
        const int frames = int(row.steps.size()) + 1;
        s += R"(")" + std::string(row.symbol) + R"(":{"frames":)" + std::to_string(frames) + R"(,"layers":[)" +
             square("art", frames) + "]},";
    }
    return s;
}

// The names must match what the props look for: wrapper is the symbol whose code takes the touch,
// child the instance name it finds the sequence under, and sequence the symbol placed there.
// Castle_A appears twice because it can hold either of two sequences.
struct SequenceCase {
    const char* wrapper;
    const char* child;
    const char* sequence;
    Sounds notes;  // one entry per touch, several sounds joined by "+"
};

// The length of notes sets the length of the cycle. For the station clock that is 24 touches, with
// the hour sounding on touches 6, 12, 18 and 24 ahead of the usual touch sound.
TEST(SteppedSequences, EachTouchTakesOneStepAndTheLastStepReturnsToTheFirstDrawing) {
    const SequenceCase cases[] = {
        {"Sapin", "Arbre", "Sapin_Anim",
         {"Sapin_1", "Sapin_2", "Sapin_3", "Sapin_4", "Sapin_5", "Sapin_6", "Sapin_Total+Sapin_7", "Sapin_6", "Sapin_5",
          "Sapin_4", "Sapin_3", "Sapin_2", "Sapin_1", "Sapin_0"}},
        {"Castle_A", "Pyramide", "Castle_A_Anim",
         {"Castle_A_01", "Castle_A_02", "Castle_A_03", "Castle_A_04", "Castle_A_05", "Castle_A_Top", "Castle_A_05",
          "Castle_A_04", "Castle_A_03", "Castle_A_02", "Castle_A_01", "Castle_A_00"}},
        {"Castle_A", "Pyramide", "Pyramide_Anim",
         {"Castle_A_01", "Castle_A_02", "Castle_A_03", "Castle_A_04", "Castle_A_05", "House_Max+Castle_A_06",
          "Castle_A_05", "Castle_A_04", "Castle_A_03", "Castle_A_02", "Castle_A_01", "Castle_A_00"}},
        {"LightHouse", "Tower", "LightHouse_Tower",
         {"Castle_A_01", "Castle_A_02", "Castle_A_03", "Castle_A_04", "House_Max+Castle_A_05", "Castle_A_04",
          "Castle_A_03", "Castle_A_02", "Castle_A_01", "House_Min+Castle_A_00"}},
        {"Arche", "Arche", "Arche_Anim",
         {"Tree_Touch_2", "Tree_Touch_3", "Tree_Touch_4", "Tree_Touch_5", "Tree_Shake_1+Tree_Touch_6", "Tree_Touch_5",
          "Tree_Touch_4", "Tree_Touch_3", "Tree_Touch_2", "Tree_Touch_1"}},
        // The lower half of the arch steps silently.
        {"Arche_Bottom", "Arche", "Arche_Bottom_Anim", Sounds(10, "")},
        {"Rainbow", "Rainbow", "Rainbow_Anim",
         {"Rainbow_1", "Rainbow_2", "Rainbow_3", "Rainbow_Open+Rainbow_4", "Rainbow_3", "Rainbow_2", "Rainbow_1",
          "Rainbow_Close+Rainbow_0"}},
        {"Train_Station_Clock", "Clock", "Train_Station_Clock_Anim",
         {"Train_Station_Touch", "Train_Station_Touch", "Train_Station_Touch", "Train_Station_Touch",
          "Train_Station_Touch", "Train_Station_Hour+Train_Station_Touch", "Train_Station_Touch", "Train_Station_Touch",
          "Train_Station_Touch", "Train_Station_Touch", "Train_Station_Touch", "Train_Station_Hour+Train_Station_Touch",
          "Train_Station_Touch", "Train_Station_Touch", "Train_Station_Touch", "Train_Station_Touch",
          "Train_Station_Touch", "Train_Station_Hour+Train_Station_Touch", "Train_Station_Touch", "Train_Station_Touch",
          "Train_Station_Touch", "Train_Station_Touch", "Train_Station_Touch", "Train_Station_Hour+Train_Station_Touch"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wrapper) + " with " + c.sequence);
        // The companion stepped with the sequence: the tree's and rainbow's lights, the lantern room.
        const std::string wrapper(c.wrapper);
        const char* companion = wrapper == "Sapin" || wrapper == "Rainbow" ? "Light" : wrapper == "LightHouse" ? "Top" : "";
        std::string light = *companion ? R"(,{"instance":")" + std::string(companion) + R"(","symbol":"Lights"})" : "";
        // The wrapper has no "class" entry, so its own symbol name picks the code that runs.
        // "Lights" has 20 frames, enough for the longest cycle with a companion, the 14 touches of
        // Sapin.
        World w("{" + sequences() + R"("Lights":{"frames":20},")" + c.wrapper + R"(":{"frames":1,"layers":[{"picture":"sq"},{"instance":")" +
                c.child + R"(","symbol":")" + c.sequence + R"("})" + light + R"(]},
            "Scene":{"frames":1,"layers":[{"instance":"Prop","symbol":")" + c.wrapper +
                R"(","keys":[{"x":300,"y":300}]}]}})");
        plat::Clip* seq = w.get("Prop")->clip(c.child);
        // Time alone must not move the sequence; it waits on frame 1 for a touch.
        w.frames(3);
        EXPECT_EQ(seq->currentFrame(), 1);
        // The second round proves that the return to frame 1 is complete: the same touches give
        // the same notes again.
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < c.notes.size(); ++i) {
                w.stage->touchBegin(0, 300, 300);
                w.stage->touchEnd(0, 300, 300);
                std::string got;
                // Joined in the order played, so "Sapin_Total+Sapin_7" fails if the two sounds
                // change places.
                for (auto& s : w.sounds()) got += (got.empty() ? "" : "+") + s;
                EXPECT_EQ(got, c.notes[i]) << "touch " << i + 1;
                // Touch i + 1 leads to frame i + 2, and the last touch back to 1. With Sapin's 14
                // touches, touches 1 to 13 show frames 2 to 14 and the 14th shows frame 1.
                EXPECT_EQ(seq->currentFrame(), i + 1 == c.notes.size() ? 1 : int(i) + 2);
            }
            // The companion has to be back on its first frame at the end of each round, or it
            // would drift away from the sequence.
            if (*companion) {
                EXPECT_EQ(w.get("Prop")->clip(companion)->currentFrame(), 1);
            }
        }
    }
}

TEST(Balloons, PopOnlyWhileAfloatAndComeBackAfterTheirColoursPause) {
    // Pauses are in seconds. The wrapper is of class Baloon_Blue in all three cases, so the pause
    // has to follow from the animation's symbol and not from the wrapper.
    for (auto [anim, pause] : {std::pair{"Baloon_Blue_Anim", 4}, {"Baloon_Red_Anim", 3}, {"Baloon_Yellow_Anim", 5}}) {
        SCOPED_TRACE(anim);
        World w("{" + romp::testing::declared(anim) + R"(
            "Wrap":{"frames":1,"class":"Baloon_Blue","layers":[{"instance":"Baloon","symbol":")" + anim + R"("}]},
            "Scene":{"frames":1,"layers":[{"instance":"Baloon1","symbol":"Wrap","keys":[{"x":200,"y":200}]}]}})");
        plat::Clip* b = w.get("Baloon1")->clip("Baloon");
        // A balloon does nothing until it is told to inflate.
        EXPECT_FALSE(b->isPlaying());
        b->gotoAndPlay("Inflate");  // what its block does
        EXPECT_EQ(w.sounds(), (Sounds{"Baloon_A_inflate"}));
        w.stage->touchBegin(0, 200, 200);  // inflating: nothing
        w.stage->touchEnd(0, 200, 200);
        EXPECT_TRUE(w.sounds().empty());
        // The end of inflating stops the clip on "Normal", the one state here in which a touch
        // pops it.
        w.frames(15);
        EXPECT_EQ(b->currentLabel(), "Normal");
        EXPECT_FALSE(b->isPlaying());
        w.stage->touchBegin(0, 200, 200);
        w.stage->touchEnd(0, 200, 200);
        EXPECT_EQ(w.sounds(), (Sounds{"Baloon_A_pop"}));
        EXPECT_EQ(b->currentLabel(), "Pop");
        w.frames(2);  // the burst ends on frame 28
        EXPECT_EQ(b->currentFrame(), 28);
        // The pause runs from the arrival on frame 28. For blue that is 4 * 30 = 120 frames: 119
        // pass with no change, and the 120th starts it inflating again, with its sound.
        w.frames(pause * 30 - 1);
        EXPECT_EQ(b->currentFrame(), 28);
        w.frames(1);
        EXPECT_EQ(b->currentLabel(), "Inflate");
        EXPECT_EQ(w.sounds(), (Sounds{"Baloon_A_inflate"}));
    }
}

TEST(Signs, ASignWobblesWithItsSoundAndTheTownsLightsUpToo) {
    World w(R"({"Board":{"frames":16,"class":"TouchAnim","labels":{"Touch":2},"layers":[)" + square("art", 16) + R"(]},
        "Glow":{"frames":16,"class":"TouchAnim","labels":{"Touch":2},"layers":[)" + square("art", 16) + R"(]},
        "SignA":{"frames":1,"class":"Panneau_A","layers":[{"instance":"Panneau","symbol":"Board"}]},
        "SignB":{"frames":1,"class":"Panneau_B","layers":[{"instance":"Panneau","symbol":"Board"},{"instance":"Light","symbol":"Glow","keys":[{"x":200}]}]},
        "Scene":{"frames":1,"layers":[{"instance":"Panneau_1","symbol":"SignA","keys":[{"x":100,"y":100}]},
                                      {"instance":"Panneau_2","symbol":"SignB","keys":[{"x":400,"y":100}]}]}})");
    w.stage->touchBegin(0, 100, 100);
    EXPECT_EQ(w.sounds(), (Sounds{"Panneau_A"}));
    EXPECT_EQ(w.get("Panneau_1")->clip("Panneau")->currentLabel(), "Touch");
    // From "Touch" on frame 2, the way through 16 back to 1 takes 15 frames; the five left over
    // show that the sign rests there and does not start another wobble.
    w.frames(20);
    EXPECT_EQ(w.get("Panneau_1")->clip("Panneau")->currentFrame(), 1);
    EXPECT_FALSE(w.get("Panneau_1")->clip("Panneau")->isPlaying());
    // The night town's sign answers a touch on its light as on the board.
    w.stage->touchBegin(1, 600, 100);
    // The board and the light both move, yet the sound plays once. The second finger is used
    // because the first was never lifted.
    EXPECT_EQ(w.sounds(), (Sounds{"Panneau_A"}));
    EXPECT_EQ(w.get("Panneau_2")->clip("Panneau")->currentLabel(), "Touch");
    EXPECT_EQ(w.get("Panneau_2")->clip("Light")->currentLabel(), "Touch");
}

}  // namespace
