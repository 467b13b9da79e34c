// The matching dials: letters and numbers that recolour the smoke, lamps that light the
// town's mini halo.
#include <gtest/gtest.h>

#include "scenes/MatchingDials.h"
#include "scenes/ACT3.h"
#include "scenes/SceneClip.h"
#include "world.h"

using romp::testing::layer;
using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

// Builds three copies of one wrapper, each holding a clip of faces under the name given by child.
// That clip has one frame more than there are faces, so a plain step from letter 26 would land on
// 27; going back to 1 has to be the dial's own work.
std::string dials(const std::string& scene, const std::string& wrapper, const std::string& prefix, int faces,
                  const std::string& child) {
    std::string layers;
    for (int i = 1; i <= 3; ++i) layers += layer(prefix + std::to_string(i), wrapper + "W", 100 * i, 100);
    layers.pop_back();
    return R"({")" + wrapper + R"(W":{"frames":1,"class":")" + wrapper + R"(","layers":[{"instance":")" + child +
           R"(","symbol":"Faces"}]},
      "Faces":{"frames":)" + std::to_string(faces + 1) + R"(,"class":")" + wrapper + R"(_Anim","layers":[)" +
           square("art", faces + 1) + R"(]},
      ")" + scene + R"(":{"frames":1,"layers":[)" + layers + "]}}";
}

struct Dials {
    // The parameters hide the members of the same name here. The World is built from the
    // parameters, so it may be declared ahead of the two strings.
    Dials(const std::string& scene, const std::string& wrapper, const std::string& prefix, int faces,
          const std::string& child)
        : w(dials(scene, wrapper, prefix, faces, child), scene), prefix(prefix), child(child) {}
    World w;
    std::string prefix, child;
    romp::DialWrapper* dial(int i) { return w.get<romp::DialWrapper>(prefix + std::to_string(i)); }
    // Turns the dials without a touch. This passes through three equal faces and yet plays nothing
    // and recolours nothing, because a match is judged when a dial is touched.
    void show(int face) {
        for (int i = 1; i <= 3; ++i) dial(i)->clip(child)->gotoAndStop(face);
    }
    void touch(int i) {
        plat::TouchEvent e;
        dial(i)->dispatch(e);
    }
    plat::ColorTransform smoke() { return dynamic_cast<romp::SceneClip*>(w.scene)->FX_NuageColorTransform; }
};

TEST(MatchingDials, ThreeEqualFacesRecolourTheSmoke) {
    struct Case {
        const char *scene, *wrapper, *prefix, *child;
        int faces, matchedOn;
        uint32_t smoke;
    };
    for (auto c : {Case{"ACT2", "Letters", "Letter_", "Letter", 26, 1, 0x35A1C5},
                   Case{"ACT2", "Letters", "Letter_", "Letter", 26, 2, 0xAC2D37},
                   Case{"ACT4", "Numbers", "Numero_", "Numero", 10, 1, 0x35A1C5},
                   Case{"ACT4", "Numbers", "Numero_", "Numero", 10, 2, 0xAC2D37},
                   Case{"ACT4", "Numbers", "Numero_", "Numero", 10, 3, 0x769422},
                   Case{"ACT4", "Numbers", "Numero_", "Numero", 10, 4, 0xF8D82F},
                   Case{"ACT4", "Numbers", "Numero_", "Numero", 10, 5, 0xA22467},
                   Case{"ACT4", "Numbers", "Numero_", "Numero", 10, 6, 0xF78D25}}) {
        Dials d(c.scene, c.wrapper, c.prefix, c.faces, c.child);
        // The random start stores the face's colour name.
        for (int i = 1; i <= 3; ++i) EXPECT_FALSE(d.dial(i)->LetterColor.empty());
        d.show(c.matchedOn);
        // The third dial goes one face behind, and behind face 1 lies the last one, 26 for letters
        // or 10 for numbers. For letters on face 1 the touches lead from 1, 1, 26 to 2, 2, 26: two
        // dials agree, which is not a match.
        d.dial(3)->clip(c.child)->gotoAndStop(c.matchedOn - 1 ? c.matchedOn - 1 : c.faces);
        d.w.sounds();
        d.touch(1), d.touch(2);
        EXPECT_EQ(d.w.sounds(), (Sounds{"Bridge_1", "Bridge_2"})) << c.wrapper;
        EXPECT_TRUE(d.smoke().isIdentity());
        // The two touches moved dials 1 and 2 on, so the arrangement is set up again. This time
        // the touch on the third dial completes it, for example from 1, 1, 26 to 1, 1, 1.
        d.show(c.matchedOn);
        d.dial(3)->clip(c.child)->gotoAndStop(c.matchedOn - 1 ? c.matchedOn - 1 : c.faces);
        d.touch(3);
        EXPECT_EQ(d.w.sounds(), (Sounds{"Bridge_3", "Bridge_ChangeColor"})) << c.wrapper;
        EXPECT_EQ(d.smoke(), plat::ColorTransform::tint(c.smoke)) << c.wrapper << " " << c.matchedOn;
        // Turning one of three equal dials away only plays its note.
        d.touch(2);
        EXPECT_EQ(d.w.sounds(), (Sounds{"Bridge_2"}));
    }
}

TEST(MatchingDials, AMatchNeedsTheSameFaceAndTheLastFaceTurnsToTheFirst) {
    Dials d("ACT2", "Letters", "Letter_", 26, "Letter");
    d.show(1);
    d.dial(3)->clip("Letter")->gotoAndStop(5);  // face 6 is "bleu" like face 1
    // The touch takes dial 3 from 5 to 6. All three colour names are now "bleu", yet no match
    // sounds, so the comparison must go by face and not by LetterColor.
    d.touch(3);
    EXPECT_EQ(d.dial(3)->LetterColor, "bleu");
    EXPECT_EQ(d.w.sounds(), (Sounds{"Bridge_3"}));
    d.dial(3)->clip("Letter")->gotoAndStop(26);
    // The colour name follows the frame even when the dial is turned without a touch.
    EXPECT_EQ(d.dial(3)->LetterColor, "orange");
    d.touch(3);
    // The step from 26 skips the spare frame 27 and comes round to 1, which also completes the
    // match with the other two.
    EXPECT_EQ(d.dial(3)->clip("Letter")->currentFrame(), 1);
    EXPECT_EQ(d.dial(3)->LetterColor, "bleu");
    EXPECT_EQ(d.w.sounds(), (Sounds{"Bridge_3", "Bridge_ChangeColor"}));
}

// Lamp and Halo share one six-frame symbol, so a frame number means the same step on both, and the
// tests can compare them directly.
std::string lamps() {
    std::string layers = layer("Light_Mini_Halo", "OnOff");
    for (int i = 1; i <= 3; ++i) layers += layer("Lamp" + std::to_string(i), "LampW", 200 * i, 300);
    layers.pop_back();
    return R"({"LampW":{"frames":1,"class":"Lamp","layers":[{"instance":"Lamp","symbol":"Six"},{"instance":"Halo","symbol":"Six"}]},
      "Six":{"frames":6,"layers":[)" + square("art", 6) + R"(]},
      "OnOff":{"frames":20,"labels":{"OFF":1,"ON":10},"layers":[)" + square("art", 20) + R"(]},
      "ACT3":{"frames":1,"layers":[)" + layers + "]}}";
}

TEST(MatchingDials, LampsClimbToTheirLastColourAndAMatchLightsTheHalo) {
    World w(lamps(), "ACT3");
    auto* town = dynamic_cast<romp::ACT3*>(w.scene);
    auto lamp = [&](int i) { return w.get("Lamp" + std::to_string(i)); };
    // The event goes to a part inside the lamp, not to its wrapper, so both parts can be shown to
    // respond.
    auto touch = [&](int i, const char* part) {
        plat::TouchEvent e;
        lamp(i)->getChildByName(part)->dispatch(e);
    };
    // The starting frame isn't fixed here; what must hold is that lamp and halo agree on it and
    // stand still.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(lamp(i)->clip("Lamp")->currentFrame(), lamp(i)->clip("Halo")->currentFrame());
        EXPECT_FALSE(lamp(i)->clip("Lamp")->isPlaying());
    }
    // The lamps start on 1, 1 and 2. The touch on the first makes that 2, 1, 2, so it sounds but
    // leaves the mini halo off.
    for (int i = 1; i <= 3; ++i)
        for (const char* part : {"Lamp", "Halo"}) lamp(i)->clip(part)->gotoAndStop(i == 3 ? 2 : 1);
    // Climb every lamp to the top by touches on lamp and halo alike.
    w.sounds();
    touch(1, "Lamp");
    EXPECT_EQ(w.sounds(), (Sounds{"Lamp_A"}));
    EXPECT_EQ(w.get("Light_Mini_Halo")->currentLabel(), "OFF");
    // From 2, 1 and 2 the lamps need 4, 5 and 4 steps to reach frame 6. Six rounds are more than
    // enough, so finding them on 6 proves that they stay at the top and don't wrap like the dials.
    for (int n = 0; n < 6; ++n) touch(1, "Halo"), touch(2, "Lamp"), touch(3, "Halo");
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(lamp(i)->clip("Lamp")->currentFrame(), 6);
        EXPECT_EQ(lamp(i)->clip("Halo")->currentFrame(), 6);
    }
    w.sounds();
    // A lamp at the top can't step further, but the touch is still judged: three lamps on 6 match
    // and sound again.
    touch(2, "Halo");
    EXPECT_EQ(w.sounds(), (Sounds{"Lamp_A", "Lamp_ON"}));
    EXPECT_EQ(town->FX_LightColorTransform, plat::ColorTransform::tint(0xCC3399));
    EXPECT_EQ(w.get("Light_Mini_Halo")->currentLabel(), "ON");
    EXPECT_EQ(w.get("Light_Mini_Halo")->colorTransform(), plat::ColorTransform::tint(0xCC3399));
}

TEST(MatchingDials, ThreeLampsMatchingOnAColourLightTheHaloInIt) {
    // Frame 1 never matches by a touch: the touched lamp always steps past it.
    const std::pair<int, uint32_t> cases[] = {{2, 0x33CCFF}, {3, 0x00FF00}, {4, 0xF8D82F}, {5, 0xFF9900}, {6, 0xCC3399}};
    // A fresh World for each colour keeps a tint left by the previous case from passing for the
    // new one.
    for (auto [frame, colour] : cases) {
        SCOPED_TRACE(frame);
        World w(lamps(), "ACT3");
        auto* town = dynamic_cast<romp::ACT3*>(w.scene);
        // Lamp 2 starts one step behind, so its touch completes the match: for frame 3 the lamps
        // go from 3, 2, 3 to 3, 3, 3.
        for (int i = 1; i <= 3; ++i)
            for (const char* part : {"Lamp", "Halo"})
                w.get("Lamp" + std::to_string(i))->clip(part)->gotoAndStop(i == 2 ? frame - 1 : frame);
        w.sounds();
        plat::TouchEvent e;
        w.get("Lamp2")->getChildByName("Lamp")->dispatch(e);
        EXPECT_EQ(w.sounds(), (Sounds{"Lamp_A", "Lamp_ON"}));
        EXPECT_EQ(town->FX_LightColorTransform, plat::ColorTransform::tint(colour));
        EXPECT_EQ(w.get("Light_Mini_Halo")->colorTransform(), plat::ColorTransform::tint(colour));
    }
}

}  // namespace
