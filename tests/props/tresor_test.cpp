// The treasure chest and its coins.
#include <gtest/gtest.h>

#include "props/Tresor.h"
#include "world.h"

using romp::testing::square;
using romp::testing::World;
using Sounds = std::vector<std::string>;

namespace {

constexpr double kChestX = 500, kLidY = 300, kBodyY = 400;

struct Beach : World {
    Beach()
        : World(R"({"Lid":{"frames":10,"class":"Tresor_Top","labels":{"Closed":1,"Opening":2,"Open":6,"Closing":7},"layers":[)" +
                square("art", 10) + R"(]},
            "Body":{"frames":6,"class":"SteppedLook","layers":[)" + square("art", 6) + R"(]},
            "Glow":{"frames":1,"layers":[)" + square() + R"(]},
            "Chest":{"frames":1,"class":"Tresor","layers":[{"instance":"CoffreBase","symbol":"Body","keys":[{"y":100}]},
                {"instance":"CoffreTop","symbol":"Lid"},{"instance":"Light","symbol":"Glow","keys":[{"y":100}]}]},
            "Coin":{"frames":1,"class":"Tresor_Money","layers":[)" + square() + R"(]},
            "Scene":{"frames":1,"layers":[{"instance":"Tresor","symbol":"Chest","keys":[{"x":500,"y":300}]},)" + coins() +
                R"(]}})") {}

    static std::string coins() {
        std::string s;
        for (int i = 1; i <= 5; ++i)
            s += std::string(i > 1 ? "," : "") + R"({"instance":"Money)" + std::to_string(i) +
                 R"(","symbol":"Coin","keys":[{"x":)" + std::to_string(coinX(i)) + R"(,"y":680}]})";
        return s;
    }
    static int coinX(int i) { return i * 150; }

    romp::Tresor& chest() { return *get<romp::Tresor>("Tresor"); }
    romp::Tresor_Money& coin(int i) { return *get<romp::Tresor_Money>("Money" + std::to_string(i)); }
    plat::Clip& lid() { return *chest().clip("CoffreTop"); }
    plat::Clip& body() { return *chest().clip("CoffreBase"); }
    bool glowing() { return chest().getChildByName("Light")->visible(); }

    // A finger picks coin i up where it lies and lets it go at (x, y).
    void carry(int i, double x, double y, int finger = 0) {
        auto& c = coin(i);
        stage->touchBegin(finger, c.x(), c.y());
        stage->touchMove(finger, x, y);
        stage->touchEnd(finger, x, y);
    }
    void tap(double x, double y, int finger = 0) {
        stage->touchBegin(finger, x, y);
        stage->touchEnd(finger, x, y);
    }
    void openLid() {
        tap(kChestX, kLidY);
        frames(6);
        sounds();
    }
    // The count, the body's fill and the coins inside always agree.
    void expectCount(int n) {
        int inside = 0;
        for (int i = 1; i <= 5; ++i) inside += coin(i).MoneyInside;
        EXPECT_EQ(chest().NbPiece, n);
        EXPECT_EQ(body().currentFrame(), n + 1);
        EXPECT_EQ(inside, n);
    }
};

TEST(Tresor, ACoinReleasedOverTheShutOrMovingLidStaysWhereItWasLetGo) {
    Beach w;
    w.frames(1);
    EXPECT_EQ(w.lid().currentLabel(), "Closed");
    EXPECT_FALSE(w.glowing());
    w.carry(1, kChestX + 45, kLidY - 45);  // over a corner of the lid
    EXPECT_EQ(w.sounds(), (Sounds{"Coin_Drag", "Coin_Drop"}));
    EXPECT_EQ(w.coin(1).x(), kChestX + 45);
    EXPECT_EQ(w.coin(1).y(), kLidY - 45);
    EXPECT_EQ(w.coin(1).scaleX(), 1);
    w.expectCount(0);
    w.tap(kChestX - 30, kLidY + 30);  // opening
    EXPECT_EQ(w.sounds(), (Sounds{"Tresor_Open"}));
    w.carry(2, kChestX, kBodyY);
    w.expectCount(0);
    EXPECT_TRUE(w.coin(2).visible());
    w.frames(6);
    w.tap(kChestX - 30, kLidY + 30);  // closing
    w.sounds();
    w.carry(3, kChestX, kBodyY);
    w.expectCount(0);
    EXPECT_TRUE(w.coin(3).visible());
}

TEST(Tresor, FiveCoinsFillTheOpenChestAndItGlowsWhenFullAndOpen) {
    Beach w;
    w.openLid();
    for (int i = 1; i <= 4; ++i) {
        w.carry(i, kChestX, i % 2 ? kLidY : kBodyY);  // over the lid or the body
        EXPECT_EQ(w.sounds(), (Sounds{"Coin_Drag", "Coin_Drop", "Coin_Drop_Tresor"}));
        EXPECT_FALSE(w.coin(i).visible());
        EXPECT_FALSE(w.glowing());
        w.expectCount(i);
    }
    w.carry(5, kChestX, kBodyY);
    EXPECT_EQ(w.sounds(), (Sounds{"Coin_Drag", "Coin_Drop", "Coin_Drop_Tresor", "Tresor_Full"}));
    EXPECT_TRUE(w.glowing());
    w.expectCount(5);
    // closing hides the glow, opening again shows it after the lid's sound
    w.tap(kChestX, kLidY);
    EXPECT_EQ(w.sounds(), (Sounds{"Tresor_Close"}));
    EXPECT_FALSE(w.glowing());
    w.frames(6);
    EXPECT_EQ(w.lid().currentLabel(), "Closed");
    w.tap(kChestX, kLidY);
    EXPECT_EQ(w.sounds(), (Sounds{"Tresor_Open", "Tresor_Full"}));
    EXPECT_TRUE(w.glowing());
    // touching the glow takes a coin out as touching the body does
    w.frames(6);
    w.stage->touchBegin(0, kChestX, kBodyY);
    EXPECT_EQ(w.sounds(), (Sounds{"Tresor", "Coin_Drag"}));
    EXPECT_FALSE(w.glowing());
    EXPECT_FALSE(w.coin(5).MoneyInside);
    w.stage->touchMove(0, 100, 400);
    w.stage->touchEnd(0, 100, 400);
    w.expectCount(4);
}

TEST(Tresor, TheBodyGivesBackTheLastCoinByNameOnlyWhenOpenAndNotEmpty) {
    Beach w;
    w.tap(kChestX, kBodyY);  // closed and empty
    EXPECT_EQ(w.sounds(), (Sounds{"Tresor"}));
    w.openLid();
    w.tap(kChestX, kBodyY);  // open and empty
    EXPECT_EQ(w.sounds(), (Sounds{"Tresor"}));
    for (int i : {4, 1, 2}) w.carry(i, kChestX, kBodyY);
    w.sounds();
    w.expectCount(3);
    w.stage->touchBegin(0, kChestX, kBodyY);
    EXPECT_EQ(w.sounds(), (Sounds{"Tresor", "Coin_Drag"}));
    EXPECT_TRUE(w.coin(4).visible());
    EXPECT_EQ(w.coin(4).scaleX(), 1.5);
    EXPECT_EQ(w.coin(4).scaleY(), 1.5);
    w.expectCount(2);
    // released straight back over the open chest, it goes in again
    w.stage->touchEnd(0, kChestX, kBodyY);
    w.expectCount(3);
    EXPECT_FALSE(w.coin(4).visible());
    // the closed chest keeps its coins
    w.tap(kChestX, kLidY);
    w.frames(6);
    w.sounds();
    w.tap(kChestX, kBodyY);
    EXPECT_EQ(w.sounds(), (Sounds{"Tresor"}));
    w.expectCount(3);
}

TEST(Tresor, TwoFingersNeverLoseOrCountACoinTwice) {
    Beach w;
    w.openLid();
    // two coins carried in at once
    w.stage->touchBegin(0, Beach::coinX(1), 680);
    w.stage->touchBegin(1, Beach::coinX(2), 680);
    w.stage->touchMove(0, kChestX - 30, kBodyY);
    w.stage->touchMove(1, kChestX + 30, kLidY);
    w.stage->touchEnd(1, kChestX + 30, kLidY);
    w.stage->touchEnd(0, kChestX - 30, kBodyY);
    w.expectCount(2);
    // two coins taken out at once, one let go over the chest, one on the sand
    w.stage->touchBegin(0, kChestX, kBodyY);
    w.stage->touchMove(0, 300, 500);  // the first coin leaves the body free for the second finger
    w.stage->touchBegin(1, kChestX + 20, kBodyY);
    w.expectCount(0);
    EXPECT_TRUE(w.coin(1).visible());
    EXPECT_TRUE(w.coin(2).visible());
    w.stage->touchMove(1, 200, 500);
    w.stage->touchEnd(1, 200, 500);
    w.stage->touchMove(0, kChestX, kBodyY);
    w.stage->touchEnd(0, kChestX, kBodyY);
    w.expectCount(1);
    EXPECT_EQ(w.coin(1).x(), 200);
    EXPECT_EQ(w.coin(1).scaleX(), 1);
    // a second finger takes the coin the first one carries; both let go over the chest
    w.stage->touchBegin(0, 200, 500);
    w.stage->touchMove(0, 300, 500);
    w.stage->touchBegin(1, 300, 500);
    w.stage->touchMove(1, kChestX, kBodyY);
    w.stage->touchMove(0, kChestX, kLidY);
    w.stage->touchEnd(0, kChestX, kLidY);
    w.stage->touchEnd(1, kChestX, kBodyY);
    w.expectCount(2);
}

}  // namespace
