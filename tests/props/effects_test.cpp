// Effects remove themselves at their end frame; birds, bubbles, coconuts and emitters.
#include <gtest/gtest.h>

#include <set>

#include "platform/stage.h"
#include "props/Effects.h"
#include "world.h"

using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// Steps short-lived effects, birds, bubbles, coconuts and emitters through time and checks frame
// numbers, sounds and parentage. Each test writes its symbols as JSON text, builds a World from it
// and advances with frames(), 30 to the second. Effect symbols come from the same effectRows()
// table that the tests loop over, with five spare frames after the end frame, so an effect that
// leaves can't be mistaken for a timeline that ran out. Their text ends in a comma, so another
// symbol must follow. Random draws are queued ahead of the step that uses them, and sounds()
// returns what has played since its last call.
std::string effectSymbols() {
    std::string s;
    for (auto& row : romp::effectRows())
        s += R"(")" + std::string(row.symbol) + R"(":{"frames":)" + std::to_string(row.endFrame + 5) + R"(,"layers":[)" +
             square("art", row.endFrame + 5) + "]},";
    return s;
}

TEST(Effects, EachRemovesItselfAtExactlyItsEndFrameWithItsSounds) {
    const std::map<std::string, Sounds> soundsOn = {
        {"FX_Fish_A", {"29:Water_Splash_2"}},
        {"FX_Moulin_Leave", {"1:Leave"}},
        {"Tree_A_Groseille", {"11:Groseille_Impact", "16:Groseille_Impact"}},
        // the raindrop lands on 25 with one of four drop sounds (the seeded draw picks the first)
        {"Cloud_Drop_FX", {"25:Water_Drop_1"}},
    };
    World w("{" + effectSymbols() + R"("Scene":{"frames":1}})");
    for (auto& row : romp::effectRows()) {
        SCOPED_TRACE(std::string(row.symbol));
        // The shared pointer keeps the effect alive after it leaves the scene, so parent() and
        // isPlaying() can still be asked at the end.
        auto fx = w.lib->create(row.symbol);
        ASSERT_NE(fx, nullptr);
        w.scene->addChild(fx);
        Sounds got;
        // Tags each new sound with the frame it was heard on, as in "11:Groseille_Impact", so a
        // right sound on a wrong frame fails too.
        auto note = [&] {
            for (auto& s : w.sounds()) got.push_back(std::to_string(fx->currentFrame()) + ":" + s);
        };
        // Frame 1 runs as the effect joins the scene, before any step; the "1:Leave" entry is
        // collected here.
        note();
        // The effect starts on frame 1, so the pass for f ends on frame f. The loop stops at
        // endFrame - 1, the last frame on which the effect must still be there.
        for (int f = 2; f < row.endFrame; ++f) {
            w.frames(1);
            note();
            ASSERT_EQ(fx->parent(), w.scene) << "gone early, at frame " << f;
        }
        w.frames(1);
        EXPECT_EQ(fx->parent(), nullptr);
        EXPECT_FALSE(fx->isPlaying());
        // An effect with no entry in the map has to stay silent all the way.
        auto it = soundsOn.find(std::string(row.symbol));
        EXPECT_EQ(got, it == soundsOn.end() ? Sounds{} : it->second);
    }
}

TEST(Effects, DecorativeEffectsLetTouchesThroughButFeathersAndBerriesTakeThem) {
    const std::set<std::string> takeTouches = {"Feather_A", "Feather_B", "Feather_C", "Feather_D", "Tree_A_Groseille"};
    World w("{" + effectSymbols() + R"("Target":{"frames":1,"layers":[)" + square() + R"(]},
        "Scene":{"frames":1,"layers":[{"instance":"Target","symbol":"Target","keys":[{"x":300,"y":300}]}]}})");
    plat::DisplayObject* target = w.get("Target");
    for (auto& row : romp::effectRows()) {
        SCOPED_TRACE(std::string(row.symbol));
        auto fx = w.lib->create(row.symbol);
        fx->setX(300);
        fx->setY(300);
        w.scene->addChild(fx);  // over the target
        plat::DisplayObject* got = w.stage->touchTargetAt({300, 300});
        // An effect that lets touches through leaves the target below as the hit; one that takes
        // them must not.
        EXPECT_EQ(got == target, !takeTouches.count(std::string(row.symbol)));
        // The check above would also accept a null hit for a feather, so this one requires the hit
        // to lie inside the effect itself.
        EXPECT_EQ(got != nullptr && fx->contains(got), takeTouches.count(std::string(row.symbol)) == 1);
        // A feather left in place would cover the target and spoil the result for the rows after
        // it.
        w.scene->removeChild(fx.get());
    }
}

// Birds and their feathers, with the bird's body as a touchable child.
std::string birdSymbols() {
    // Each bird gets exactly as many frames as its crossing takes, 147 or 142, while its "Bird"
    // child slides 1000 to the right. "Birds" is an empty clip for the flock to fill.
    std::string s = effectSymbols();
    for (auto [b, end] : {std::pair{"FX_Bird_A", 147}, {"FX_Bird_B", 147}, {"FX_Bird_C", 142}, {"FX_Bird_D", 142}})
        s += R"(")" + std::string(b) + R"(":{"frames":)" + std::to_string(end) +
             R"(,"layers":[{"instance":"Bird","symbol":"Body","keys":[{"frame":1,"x":0,"y":0,"tween":"linear"},{"frame":)" +
             std::to_string(end) + R"(,"x":1000,"y":0}]}]},)";
    return s + R"("Body":{"frames":1,"layers":[)" + square() + R"(]},"Birds":{"frames":1},)";
}

TEST(Birds, ABirdComesEverySevenSecondsAndATouchShedsFiveFeathers) {
    World w("{" + birdSymbols() + R"("Scene":{"frames":1,"layers":[{"instance":"Flock","symbol":"Birds"}]}})");
    auto* flock = w.get("Flock");
    // One frame short of 7 * 30 = 210; the bird is due on the 210th.
    w.frames(7 * 30 - 1);
    EXPECT_EQ(flock->numChildren(), 0);
    // Both draws must be queued before the frame that makes the bird, in the order they are used:
    // kind first, then height.
    plat::rng().queue(0.0);   // kind: FX_Bird_A
    plat::rng().queue(0.25);  // y = 100 + floor(0.25 * 500) = 225
    w.frames(1);
    ASSERT_EQ(flock->numChildren(), 1);
    auto* bird = dynamic_cast<plat::Clip*>(flock->getChildAt(0));
    EXPECT_EQ(bird->symbolName(), "FX_Bird_A");
    EXPECT_EQ(bird->y(), 225);
    // The next one seven seconds later; the first, its crossing done, has left by then.
    std::weak_ptr<plat::DisplayObject> first = bird->weak_from_this();
    // The first bird needs fewer than 210 frames to cross, so the single child left is the second
    // one. The old raw pointer is dead from here until it is fetched again below.
    w.frames(7 * 30);
    ASSERT_EQ(flock->numChildren(), 1);
    EXPECT_TRUE(first.expired());
    bird = dynamic_cast<plat::Clip*>(flock->getChildAt(0));

    // A touch on the bird: one bird sound and five feathers of its kind.
    plat::Point at = bird->getChildByName("Bird")->localToGlobal({0, 0});
    // Empties the list, so that the count below covers the touch alone.
    w.sounds();
    w.stage->touchBegin(0, at.x, at.y);
    w.stage->touchEnd(0, at.x, at.y);
    Sounds s = w.sounds();
    ASSERT_EQ(s.size(), 1u);
    // Which bird sound plays is drawn, so just the start of the name is compared.
    EXPECT_EQ(s[0].rfind("Bird_", 0), 0u);
    int feathers = 0;
    // The body is a child of the bird as well, so feathers are told apart by their symbol name.
    for (int i = 0; i < bird->numChildren(); ++i)
        if (auto* c = dynamic_cast<plat::Clip*>(bird->getChildAt(i)); c && c->symbolName() == "Feather_A") ++feathers;
    EXPECT_EQ(feathers, 5);
}

TEST(Birds, ATouchOnAFeatherReachesItsBirdAndTheBirdLeavesWithItsFeathers) {
    World w("{" + birdSymbols() + R"("Scene":{"frames":1}})");
    auto bird = w.lib->create("FX_Bird_C");
    w.scene->addChild(bird);
    w.frames(10);
    plat::TouchEvent e;
    // Calls the handler directly to shed the first five feathers, without having to aim at the
    // moving body.
    static_cast<romp::FX_Bird*>(bird.get())->OnTouch(e);
    // New children go on the end of the list, so the last one is a feather.
    auto* feather = bird->getChildAt(bird->numChildren() - 1);
    ASSERT_TRUE(feather->touchable);
    plat::Point at = feather->localToGlobal({0, 0});
    w.sounds();
    w.stage->touchBegin(1, at.x, at.y);
    EXPECT_EQ(w.sounds().size(), 1u);
    // The body plus two lots of five feathers: the touch on the feather counted as one more touch
    // on the bird.
    EXPECT_EQ(bird->numChildren(), 1 + 10);
    // The bird has run from frame 1 to 11, and 131 more frames bring it to 142, where it leaves.
    w.frames(142 - 11);
    EXPECT_EQ(bird->parent(), nullptr);
}

TEST(Bubble, PopsOnceOnAPressOrGoesSilentlyAfterItsLifetime) {
    std::string syms = R"({"FX_Bubble":{"frames":20,"layers":[)" + square("art", 20) + R"(]},"Scene":{"frames":1}})";
    {
        World w(syms);
        plat::rng().queue(0.0);  // LeTemps = 2
        auto b = w.lib->create("FX_Bubble");
        b->setX(300), b->setY(300);
        w.scene->addChild(b);
        EXPECT_EQ(b->field("LeTemps"), plat::Value(2.0));
        // A lifetime of 2 seconds is 60 frames, and the bubble must still be there after 59. Its
        // art is just 20 frames long, so the timeline's length does not decide when it goes.
        w.frames(2 * 30 - 1);
        EXPECT_EQ(b->parent(), w.scene);
        w.frames(1);
        EXPECT_EQ(b->parent(), nullptr);
        EXPECT_TRUE(w.sounds().empty());
    }
    {
        World w(syms);
        auto b = w.lib->create("FX_Bubble");
        b->setX(300), b->setY(300);
        w.scene->addChild(b);
        w.frames(5);
        w.stage->touchBegin(0, 300, 300);
        w.stage->touchEnd(0, 300, 300);
        EXPECT_EQ(b->parent(), nullptr);
        Sounds s = w.sounds();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].rfind("Bubble_Pop_", 0), 0u);
        // Seven seconds on, the lifetime of the popped bubble must not bring a second sound.
        w.frames(7 * 30);
        EXPECT_TRUE(w.sounds().empty());
    }
}

TEST(Coconut, LandsLiesFiveSecondsThenLeaves) {
    World w("{" + romp::testing::declared("FX_Coconut", "", 30) + R"("Scene":{"frames":1}})");
    auto c = w.lib->create("FX_Coconut");
    w.scene->addChild(c);
    // From frame 1, 13 steps reach frame 14, where it lands with its sound.
    w.frames(13);
    EXPECT_EQ(c->currentFrame(), 14);
    EXPECT_EQ((Sounds{"House_B"}), w.sounds());
    // It lies still for 5 * 30 = 150 frames: 149 leave it on 14 and the next one sends it to
    // "End".
    w.frames(5 * 30 - 1);
    EXPECT_EQ(c->currentFrame(), 14);
    w.frames(1);
    EXPECT_EQ(c->currentLabel(), "End");
    w.frames(14);
    EXPECT_EQ(c->parent(), nullptr);
}

// An owner of a burst emitter with a tint of its own.
class TintedOwner : public plat::Clip, public romp::FireworkTint {
public:
    // The burst takes its colour from the clip that holds it, through this interface.
    plat::ColorTransform fireworkTint() const override { return plat::ColorTransform::tint(0x35A1C5); }
};

TEST(Emitters, StreamOncePerPassAndRestWhenSentOff) {
    World w("{" + effectSymbols() + R"("Cloud_Drop":{"frames":12,"labels":{"OFF":1,"ON":5}},
        "Owner":{"frames":1,"layers":[{"instance":"Anim","symbol":"Body","keys":[{"x":200,"y":100}]},{"instance":"Drop","symbol":"Cloud_Drop"}]},
        "Body":{"frames":1,"layers":[)" + square() + R"(]},
        "Scene":{"frames":1,"layers":[{"instance":"Cloud","symbol":"Owner"}]}})");
    auto* drop = w.get("Cloud")->clip("Drop");
    // Ten frames are more than enough to reach the resting frame 4, just before "ON" at 5.
    w.frames(10);
    EXPECT_EQ(drop->currentFrame(), 4);
    EXPECT_EQ(drop->numChildren(), 0);
    // Two middle draws mean no sideways or vertical offset, so the drop starts exactly at the
    // sibling "Anim", at (200, 100).
    plat::rng().queue(0.5), plat::rng().queue(0.5);
    drop->gotoAndPlay("ON");
    ASSERT_EQ(drop->numChildren(), 1);
    EXPECT_EQ(drop->getChildAt(0)->x(), 200 + 0);
    EXPECT_EQ(drop->getChildAt(0)->y(), 100 + 0);
    EXPECT_FALSE(drop->getChildAt(0)->touchable);
    w.frames(7 * 3);  // three more passes of seven frames (5 to 12, back to 5)
    EXPECT_EQ(drop->numChildren(), 4);
    drop->gotoAndPlay("ON");  // again while streaming: the loop restarts, no double stream
    EXPECT_EQ(drop->numChildren(), 5);
    w.frames(7);
    // One pass adds one drop, 5 to 6; two loops running at once would have made 7. The first drop,
    // 28 frames old, has not yet reached its end and still counts.
    EXPECT_EQ(drop->numChildren(), 6);
    drop->gotoAndPlay("OFF");
    w.frames(20);
    EXPECT_EQ(drop->currentFrame(), 4);
    EXPECT_FALSE(drop->isPlaying());
}

TEST(Emitters, AFireworkBurstsIntoTwentyTintedSparksWithOneBlow) {
    // Registered before the World is built, as its scene already holds a clip of this symbol.
    plat::classes().add<TintedOwner>("TintedOwner");
    World w("{" + effectSymbols() + R"("FX_FireWorks":{"frames":10,"labels":{"OFF":1,"ON":6}},
        "TintedOwner":{"frames":1,"layers":[{"instance":"FX_FireWorks","symbol":"FX_FireWorks"}]},
        "Scene":{"frames":1,"layers":[{"instance":"FireWork_1","symbol":"TintedOwner"}]}})");
    auto* burst = w.get("FireWork_1")->clip("FX_FireWorks");
    w.frames(6);
    burst->gotoAndPlay("ON");
    // All twenty sparks appear at the jump to "ON", before a frame has passed.
    ASSERT_EQ(burst->numChildren(), 20);
    for (int i = 0; i < 20; ++i) {
        auto* s = burst->getChildAt(i);
        EXPECT_EQ(s->y(), -450);
        EXPECT_EQ(s->colorTransform(), plat::ColorTransform::tint(0x35A1C5));
        EXPECT_GE(s->scaleX(), 0.75);
        EXPECT_LT(s->scaleX(), 1.25);
    }
    Sounds s = w.sounds();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].rfind("FireWorks_Blow_", 0), 0u);
    // Even by way of frame 1, going from 6 through 10 to the rest on 5 takes 9 frames; the tenth
    // shows that it stays there.
    w.frames(10);
    EXPECT_EQ(burst->currentFrame(), 5);  // one burst, then rest
    EXPECT_FALSE(burst->isPlaying());
}

TEST(Emitters, TheMarkerHidesItself) {
    World w(R"({"FX_Moteur_invisible":{"frames":1,"layers":[)" + square() +
            R"(]},"Scene":{"frames":1,"layers":[{"instance":"M","symbol":"FX_Moteur_invisible","keys":[{"x":100,"y":100}]}]}})");
    EXPECT_FALSE(w.get("M")->visible());
    // The square is drawn right under this point, so hiding is what makes the hit test miss it.
    EXPECT_EQ(w.stage->hitTest({100, 100}), nullptr);
}

}  // namespace
