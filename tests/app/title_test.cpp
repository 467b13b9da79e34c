// The title screen's tick: smoke from the moving train's chimney, and no tick once the
// title screen has left the stage.
#include <gtest/gtest.h>

#include "app/ACT0_Title.h"
#include "app/TitleToys.h"
#include "platform/random.h"
#include "world.h"

using romp::testing::square;
using romp::testing::World;

namespace {

// The locomotive's ride stands off the train's origin, so the puff's place must be mapped
// into the train's coordinates.
const char* kTitle = R"({
  "FX_Nuage":{"frames":30,"layers":[{"picture":"sq","to":30}]},
  "Loco":{"frames":300,"layers":[{"instance":"Anim","picture":"sq","to":300,"keys":[{"frame":1,"x":100,"y":200}]}]},
  "ACT0_Train":{"frames":1,"layers":[{"instance":"Locomotive","symbol":"Loco","keys":[{"frame":1,"x":10,"y":20}]}]},
  "ACT0_Title":{"frames":1,"layers":[{"instance":"ACT0_Train","symbol":"ACT0_Train"}]}})";

struct Title {
    World w{kTitle, "ACT0_Title"};
    romp::ACT0_Title* title = dynamic_cast<romp::ACT0_Title*>(w.scene);
    romp::ACT0_Train* train = w.get<romp::ACT0_Train>("ACT0_Train");
    void queue(std::initializer_list<double> draws) {
        for (double d : draws) plat::rng().queue(d);
    }
};

TEST(TitleTick, APuffLeavesTheMovingTrainsChimneyWithARandomTurn) {
    Title t;
    ASSERT_NE(t.train, nullptr);
    ASSERT_EQ(t.train->numChildren(), 1);
    // 1 of 7 makes a puff; then a turn of 1 + floor(0.5 * 45) degrees.
    t.queue({0.0, 0.5});
    t.w.frames(1);
    ASSERT_EQ(t.train->numChildren(), 2);
    plat::DisplayObject* puff = t.train->getChildAt(1);
    EXPECT_EQ(puff->name, "FX_Nuage");
    EXPECT_EQ(puff->x(), 110);
    EXPECT_EQ(puff->y(), 170);
    EXPECT_EQ(puff->rotation(), 23);
    // Any other draw makes none.
    t.queue({0.5});
    t.w.frames(1);
    EXPECT_EQ(t.train->numChildren(), 2);
}

TEST(TitleTick, AStoppedTrainDrawsButDoesNotSmoke) {
    Title t;
    plat::TouchEvent e;
    t.train->Touch(e);
    ASSERT_FALSE(t.train->IsMoving);
    t.queue({0.0, 0.75});
    t.w.frames(1);
    EXPECT_EQ(t.train->numChildren(), 1);
    // The frame took its one draw and left the next one queued.
    EXPECT_EQ(plat::random(), 0.75);
}

TEST(TitleTick, StopsWhenTheTitleScreenLeavesTheStage) {
    Title t;
    ASSERT_TRUE(t.w.stage->hasTick(t.title, &romp::ACT0_Title::ACT0_Update));
    auto kept = t.w.stage->removeChild(t.title);
    t.queue({0.0, 0.5});
    t.w.frames(1);
    EXPECT_FALSE(t.w.stage->hasTick(t.title, &romp::ACT0_Title::ACT0_Update));
    EXPECT_EQ(t.train->numChildren(), 1);
    EXPECT_EQ(plat::random(), 0.0) << "a removed title screen draws nothing";
}

TEST(TitleTick, ATitleScreenDestroyedByNavigationLeavesNoTickBehind) {
    Title t;
    const romp::ACT0_Title* gone = t.title;
    t.w.stage->removeChild(t.title);
    // Only the key is compared: a new title screen made at the same address must be able to register.
    EXPECT_FALSE(t.w.stage->hasTick(const_cast<romp::ACT0_Title*>(gone), &romp::ACT0_Title::ACT0_Update));
}

}  // namespace
