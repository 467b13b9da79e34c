// Reveal blocks: what each kind of row hides, shows and starts, once per visit.
#include <gtest/gtest.h>

#include "scenes/RevealBlocks.h"
#include "world.h"

using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// A scene clip named `sceneName` with one block and the things it may cover, at x = 100, 250, ...
std::string scene(const std::string& block, const std::vector<std::pair<std::string, std::string>>& things) {
    // Each covered thing adds its own trailing comma. The block is appended last without one, so
    // the list is valid JSON even when there are no things. The block at (500, 600) lies well
    // below the things at y 300, so a touch there is aimed at the block alone.
    std::string layers;
    int x = 100;
    for (auto& [inst, sym] : things) {
        layers += R"({"instance":")" + inst + R"(","symbol":")" + sym + R"(","keys":[{"x":)" + std::to_string(x) +
                  R"(,"y":300}]},)";
        x += 150;
    }
    layers += R"({"instance":")" + block + R"(","symbol":")" + block + R"(","keys":[{"x":500,"y":600}]})";
    return R"({")" + block + R"(":{"frames":1,"layers":[{"instance":"Block","symbol":"Wood"}]},
      "Wood":{"frames":1,"layers":[)" + square() + R"(]},
      "Thing":{"frames":30,"labels":{"Touch":10,"Inflate":20,"toON":21,"Reborn":22,"Opening":23},"layers":[)" + square("art", 30) + R"(]},
      "Holder":{"frames":1,"layers":[{"instance":"Baloon","symbol":"Thing"},{"instance":"Panneau","symbol":"Thing"},{"instance":"Light","symbol":"Thing"}]},
      "Scene":{"frames":1,"layers":[)" + layers + "]}}";
}

// One row of the table: the block to touch, the instances it covers with their symbols, and what
// the first touch must start and sound. An empty `plays` means that no clip is checked for a
// label.
struct Case {
    const char* block;
    std::vector<std::pair<std::string, std::string>> things;
    const char* plays;  // "A" or "A/child" that is sent to the label, or ""
    const char* label;
    Sounds sounds;
};

TEST(RevealBlocks, EachKindHidesWhatItCoversAndRevealsItOnTheFirstTouch) {
    const Case cases[] = {
        {"Block_Marelle", {{"Marelle", "Thing"}}, "", "", {"Bongos_2"}},
        {"Block_Balancoire", {{"Balancoire", "Thing"}}, "Balancoire", "Touch", {"Bongos_3"}},
        {"Block_Baloon1", {{"Baloon1", "Holder"}}, "Baloon1/Baloon", "Inflate", {"Bongos_2"}},
        {"Block_TapeCul", {{"TapeCul_A", "Thing"}, {"TapeCul_B", "Thing"}}, "", "", {"Bongos_5"}},
        {"Block_Train_Station", {{"Clock", "Thing"}, {"Train_Station", "Thing"}}, "", "", {"Bongos_5"}},
        {"Block_Bush_1", {{"Bush_1", "Thing"}}, "Bush_1", "Touch", {}},
        {"Block_Panneau_1", {{"Panneau_1", "Holder"}}, "Panneau_1/Panneau", "Touch", {"Bongos_1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        World w(scene(c.block, c.things));
        for (auto& [inst, sym] : c.things) EXPECT_FALSE(w.get(inst)->visible()) << inst;
        // A few frames pass before the touch, so the block has to work on a scene that is already
        // running and not only on a freshly built one.
        w.frames(3);
        w.stage->touchBegin(0, 500, 600);
        EXPECT_FALSE(w.get(c.block)->clip("Block")->visible());
        for (auto& [inst, sym] : c.things) EXPECT_TRUE(w.get(inst)->visible()) << inst;
        // Reading the sounds also empties the record, which is why the check after the second
        // touch can expect an empty list.
        EXPECT_EQ(w.sounds(), c.sounds);
        if (*c.plays) {
            std::string p = c.plays;
            // "Baloon1/Baloon" has its slash at index 7, giving the instance "Baloon1" and the
            // child "Baloon". "Balancoire" has none, so find() returns npos, substr(0, npos) is
            // the whole name and the clip itself is checked.
            auto slash = p.find('/');
            plat::Clip* t = w.get(p.substr(0, slash));
            if (slash != std::string::npos) t = t->clip(p.substr(slash + 1));
            // No frame has run since the touch, so the clip must still be on the labelled frame it
            // was sent to, and already playing from there.
            EXPECT_EQ(t->currentLabel(), c.label);
            EXPECT_TRUE(t->isPlaying());
        }
        // Outside the night town a sign's light stays as it was.
        if (std::string(c.block) == "Block_Panneau_1") {
            EXPECT_NE(w.get("Panneau_1")->clip("Light")->currentLabel(), "Touch");
        }
        // A second touch at the same place finds the block deaf.
        w.stage->touchEnd(0, 500, 600);
        w.stage->touchBegin(0, 500, 600);
        EXPECT_TRUE(w.sounds().empty());
    }
}

TEST(RevealBlocks, InTheNightTownASignBlockAlsoLightsTheSign) {
    // The scene clip's own instance name decides.
    World w(scene("Block_Panneau_2", {{"Panneau_2", "Holder"}}), "Scene");
    // The name is changed after the world is built and before the touch, so this passes only if
    // the block looks at the scene's name when it is touched, not when it is set up.
    w.scene->name = "ACT3";
    w.stage->touchBegin(0, 500, 600);
    EXPECT_EQ(w.get("Panneau_2")->clip("Panneau")->currentLabel(), "Touch");
    EXPECT_EQ(w.get("Panneau_2")->clip("Light")->currentLabel(), "Touch");
}

TEST(RevealBlocks, EveryBlockClassIsRegisteredOnce) {
    std::set<std::string_view> names;
    // insert() reports false in `second` for a symbol already in the set, so a duplicate row is
    // named in the failure. The size check then catches a row added or lost, and must be updated
    // along with the table.
    for (auto& row : romp::blockRows()) EXPECT_TRUE(names.insert(row.symbol).second) << row.symbol;
    EXPECT_EQ(names.size(), 46u);
}

}  // namespace
