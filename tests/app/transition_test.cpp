// The transition's covering moment: the tear-down of the scene being left, by label, and the
// wait there for the coming screen's pictures.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/MainTimeline.h"
#include "app/Transition.h"
#include "scenes/ACT1.h"
#include "scenes/ACT2.h"
#include "world.h"

using romp::testing::layer;
using romp::testing::square;
using romp::testing::World;

namespace {

// Builds the layer lists as text in which each layer ends with a comma. The scenes copy chars with
// its comma so that more layers can follow, and each list drops its final comma before it closes a
// JSON array; chars drops its own only after the copies are made.
std::string mainLibrary() {
    std::string chars = romp::testing::characterRow(0, 0, 0);
    std::string act1 = chars;
    for (const char* n : {"Locomotive", "Car_A", "Balancoire", "Toboggan", "TapeCul_A", "Cheval", "Tourniquet",
                          "Train_Station", "Bush_1", "Bush_2", "Other"})
        act1 += layer(n, "Loop");
    for (const char* b : {"Baloon1", "Baloon2", "Baloon3", "Baloon4"}) act1 += layer(b, "Holder");
    act1.pop_back();
    std::string act2 = chars;
    for (const char* n : {"Liane_1", "Bush_1", "Bush_2", "Boat"}) act2 += layer(n, "Loop");
    act2.pop_back();
    std::string act4 = chars + layer("WindMill", "Holder") + layer("Cloud1", "CloudHolder") + layer("Cloud3", "CloudHolder");
    act4.pop_back();
    chars.pop_back();
    // Loop is long enough that three frames of play leave it away from frame 1, from OFF at 30 and
    // from its end, so stopping, rewinding and going to OFF give different results.
    return "{" + romp::testing::characterSymbols() + R"(
      "Loop":{"frames":40,"labels":{"OFF":30},"layers":[)" + square("art", 40) + R"(]},
      "Holder":{"frames":1,"layers":[{"instance":"Baloon","symbol":"Loop"},{"instance":"FX","symbol":"Loop"}]},
      "CloudHolder":{"frames":1,"layers":[{"instance":"Cloud","symbol":"CloudBody"}]},
      "CloudBody":{"frames":1,"layers":[{"instance":"Drop","symbol":"Loop"},{"instance":"Anim","symbol":"BoltHolder"}]},
      "BoltHolder":{"frames":1,"layers":[{"instance":"Bolt","symbol":"Loop"}]},
      "Transition":{"frames":30},
      "ACT1":{"frames":1,"layers":[)" + act1 + R"(]},
      "ACT2":{"frames":1,"layers":[)" + act2 + R"(]},
      "ACT3":{"frames":1,"layers":[)" + chars + R"(]},
      "ACT4":{"frames":1,"layers":[)" + act4 + R"(]},
      "MainTimeline":{"frames":60,"labels":{"Title":20,"ACT1":30,"ACT2":40,"ACT3":50,"ACT4":60},"layers":[
        {"instance":"ACT1","symbol":"ACT1","from":30,"to":39},{"instance":"ACT2","symbol":"ACT2","from":40,"to":49},
        {"instance":"ACT3","symbol":"ACT3","from":50,"to":59},
        {"instance":"ACT4","symbol":"ACT4","from":60,"to":60},{"instance":"Transition","symbol":"Transition","from":20,"to":60}]}})";
}

struct Fixture {
    World w{mainLibrary(), "MainTimeline"};
    romp::MainTimeline* main = dynamic_cast<romp::MainTimeline*>(w.scene);
    // Enters a scene and returns it, kept alive past its removal.
    std::shared_ptr<plat::Clip> enter(const char* label) {
        main->gotoAndStop(label);
        // The timeline drops its child when it moves on, so this shared pointer is what lets a
        // test look at the scene afterwards.
        return std::static_pointer_cast<plat::Clip>(main->clip(label)->shared_from_this());
    }
    // SelectedLevel must be set first: the jump to frame 15 changes the scene within the call, and
    // callers check the new label without running a frame.
    void cover(const std::string& to) {
        main->SelectedLevel = to;
        main->clip("Transition")->gotoAndPlay(15);
    }
    // Enters the scene, runs it three frames (after `meanwhile`) with its update ticking and
    // covers it with the title, which must take the update away. Null if it is not a Scene.
    template <class Scene>
    std::shared_ptr<plat::Clip> visit(const char* label, void (Scene::*update)(),
                                      const std::function<void(plat::Clip&)>& meanwhile = [](plat::Clip&) {}) {
        auto clip = enter(label);
        auto* scene = dynamic_cast<Scene*>(clip.get());
        // The null lets the calling test stop at its own assertion instead of going on with a
        // scene of the wrong class.
        if (!scene) return nullptr;
        EXPECT_TRUE(w.stage->hasTick(scene, update));
        // Runs before the three frames, so whatever it starts has moved on by the time the cover
        // comes.
        meanwhile(*clip);
        w.frames(3);
        cover("Title");
        EXPECT_EQ(main->currentLabel(), "Title");
        EXPECT_FALSE(w.stage->hasTick(scene, update));
        return clip;
    }
};

// Each named child of the scene rests on its first frame.
void expectRewound(plat::Clip& scene, std::initializer_list<const char*> names) {
    // The frame number alone would not do: a clip that still plays would leave frame 1 again.
    for (const char* n : names) {
        EXPECT_EQ(scene.clip(n)->currentFrame(), 1) << n;
        EXPECT_FALSE(scene.clip(n)->isPlaying()) << n;
    }
}

TEST(Transition, LeavingTheParkTearsDownEveryNameOfItsRow) {
    Fixture f;
    // Everything the row names is running when the child leaves.
    auto park = f.visit("ACT1", &romp::ACT1::ACT1_Update, [](plat::Clip& park) {
        for (const char* n : {"Locomotive", "Car_A", "Balancoire", "Toboggan", "TapeCul_A", "Cheval", "Tourniquet", "Train_Station"})
            park.clip(n)->gotoAndPlay(1);
    });
    ASSERT_NE(park, nullptr);
    for (const char* n : {"Locomotive", "Car_A", "Balancoire", "Toboggan", "TapeCul_A", "Cheval", "Tourniquet", "Train_Station"}) {
        EXPECT_FALSE(park->clip(n)->isPlaying()) << n;
        // Started at frame 1 and run for three frames, each stands at 4; a rewind would show 1.
        EXPECT_EQ(park->clip(n)->currentFrame(), 4) << n << " stops where it is";
    }
    for (const char* b : {"Baloon1", "Baloon2", "Baloon3", "Baloon4"}) EXPECT_FALSE(park->clip(b)->clip("Baloon")->isPlaying());
    expectRewound(*park, {"Bush_1", "Bush_2"});
    // The row does not name Other. Still playing, it shows that the tear-down stops chosen clips
    // and not every child.
    EXPECT_TRUE(park->clip("Other")->isPlaying());
    for (const char* c : romp::kCharacterNames) {
        EXPECT_EQ(park->clip(c)->currentLabel(), "NoVisible") << c;
        EXPECT_FALSE(park->clip(c)->isPlaying()) << c;
    }
}

TEST(Transition, LeavingTheBeachPutsTheVineAndTheBushesBackOnTheirFirstFrame) {
    Fixture f;
    auto beach = f.visit("ACT2", &romp::ACT2::ACT2_Update);
    ASSERT_NE(beach, nullptr);
    // These go back to frame 1, unlike the park's rides, which stay where they stopped.
    expectRewound(*beach, {"Liane_1", "Bush_1", "Bush_2"});
    EXPECT_TRUE(beach->clip("Boat")->isPlaying()) << "the row names nothing else";
    EXPECT_EQ(beach->clip("Renard")->currentLabel(), "NoVisible");
}

TEST(Transition, LeavingTheCountrysideSendsItsEmittersOffAndSkipsWhatIsNotThere) {
    Fixture f;
    // This library gives ACT4 a Cloud1 and a Cloud3 but no Cloud2, so a tear-down that names all
    // three has to pass over the gap.
    auto country = f.enter("ACT4");
    f.cover("Title");
    // OFF is a place to play on from, not to rest at: the emitter stands on the label and is still
    // playing.
    EXPECT_EQ(country->clip("WindMill")->clip("FX")->currentLabel(), "OFF");
    EXPECT_TRUE(country->clip("WindMill")->clip("FX")->isPlaying());
    for (const char* c : {"Cloud1", "Cloud3"}) {
        auto* body = country->clip(c)->clip("Cloud");
        // Each cloud has two emitters at different depths: Drop directly in the body, Bolt one
        // clip further down inside Anim.
        EXPECT_EQ(body->clip("Drop")->currentLabel(), "OFF") << c;
        EXPECT_EQ(body->clip("Anim")->clip("Bolt")->currentLabel(), "OFF") << c;
    }
    EXPECT_EQ(country->clip("Lapin")->currentLabel(), "NoVisible");
}

TEST(Transition, GoingFromTheTitleToASceneTearsNothingDown) {
    Fixture f;
    f.main->gotoAndStop("Title");
    f.cover("ACT3");
    EXPECT_EQ(f.main->currentLabel(), "ACT3");
    auto* town = f.main->clip("ACT3");
    ASSERT_NE(town, nullptr);
    // Normal and not NoVisible: the scene being entered must not get the treatment meant for one
    // being left.
    EXPECT_EQ(town->clip("Mirou")->currentLabel(), "Normal");
    // And leaving the town: its characters are hidden, nothing else is asked of it.
    auto keep = std::static_pointer_cast<plat::Clip>(town->shared_from_this());
    f.cover("Title");
    EXPECT_EQ(keep->clip("Mirou")->currentLabel(), "NoVisible");
}

// The wipe at its covering frame waits for the coming screen's pictures, as the stage's
// readiness says, for at most its limit on the stage's clock.
struct Held : Fixture {
    plat::Clip* wipe = nullptr;
    bool ready = false;
    std::vector<int> asked;
    Held() {
        main->gotoAndStop("Title");
        wipe = main->clip("Transition");
        w.stage->setRootFrameReadiness([this](int f) { return asked.push_back(f), ready; });
    }
    // Frames until the wipe leaves its covering frame, at most `most`.
    int framesCovering(int most) {
        int n = 0;
        while (n < most && wipe->currentFrame() == romp::Transition::kCoveringFrame) w.frames(1), ++n;
        return n;
    }
};

TEST(Transition, CoversTheComingScreenUntilItIsReady) {
    Held h;
    h.cover("ACT3");
    EXPECT_EQ(h.main->currentLabel(), "ACT3") << "the screen changes under the cover at once";
    EXPECT_EQ(h.framesCovering(10), 10);
    EXPECT_FALSE(h.wipe->isPlaying());
    ASSERT_FALSE(h.asked.empty());
    EXPECT_EQ(h.asked.front(), h.main->frameOfLabel("ACT3"));
    h.ready = true;
    // The frame whose tick sees it ready still shows the cover; the next one goes on.
    EXPECT_EQ(h.framesCovering(10), 2);
    EXPECT_EQ(h.wipe->currentFrame(), romp::Transition::kCoveringFrame + 1);
    EXPECT_TRUE(h.wipe->isPlaying());
}

TEST(Transition, GoesOnAtOnceWhenTheScreenIsReadyAndAtTheLimitWhenItNeverIs) {
    Held now;
    now.ready = true;
    now.cover("ACT3");
    EXPECT_EQ(now.framesCovering(10), 1) << "no frame more than without a renderer";

    Held never;
    never.cover("ACT1");
    const int limitFrames = int(romp::Transition::kHoldLimitUs * never.w.stage->frameRate() / 1'000'000);
    int n = never.framesCovering(limitFrames * 2);
    EXPECT_GE(n, limitFrames);
    EXPECT_LE(n, limitFrames + 2);
    EXPECT_EQ(never.main->currentLabel(), "ACT1");
}

TEST(Transition, AHoldEndsWhenTheWipeIsSentElsewhere) {
    Held h;
    h.cover("ACT3");
    h.w.frames(2);
    h.wipe->gotoAndStop(1);  // the wipe put back at rest while it holds
    h.ready = true;
    h.w.frames(3);
    EXPECT_EQ(h.wipe->currentFrame(), 1);
    EXPECT_FALSE(h.wipe->isPlaying()) << "the hold's end does not start it again";
}

}  // namespace
