// Paths to display objects and back, and properties read by name through each class's table.
#include <gtest/gtest.h>

#include "platform/timer.h"
#include "support.h"

using plat::Clip;
using plat::DisplayObject;
using plat::Value;

namespace {

// The name B stands at two depths, Park/B and Park/Nest/B, so a lookup that ignores where a clip
// sits would return the wrong one. The picture Skin is the leaf under each Ball.
const char* kScene = R"({"format":"romp-library/1",
  "pictures":{"ball":{"file":"pictures/ball.svg","width":80,"height":80,"originX":40,"originY":40}},
  "symbols":{"Ball":{"layers":[{"instance":"Skin","picture":"ball"}]},
             "Main":{"frames":3,"layers":[{"instance":"Park","symbol":"Park"}]},
             "Park":{"layers":[{"instance":"A","symbol":"Ball"},{"instance":"B","symbol":"Ball"},
                               {"instance":"Nest","symbol":"Nest"}]},
             "Nest":{"layers":[{"instance":"B","symbol":"Ball"}]}}})";

// root and park are plain pointers and keep nothing alive; they are good for as long as the tree
// placed in SetUp still holds those clips.
struct Paths : test::StageTest {
    std::shared_ptr<plat::Library> l = test::lib(kScene);
    Clip* root = nullptr;
    Clip* park = nullptr;
    void SetUp() override {
        test::StageTest::SetUp();
        root = place(l, "Main");
        root->name = "root";
        park = root->clip("Park");
    }
};

TEST_F(Paths, FindReadsTheRunnersPathsAndPathOfWritesThemBack) {
    auto overlay = l->create("Ball");
    overlay->name = "Overlay";
    stage->addChild(overlay);
    // Reached step by step through getChildByName, so the expected object does not depend on the
    // path lookup under test.
    DisplayObject* nestB = park->clip("Nest")->getChildByName("B");
    struct Case {
        const char* path;
        DisplayObject* found;
        bool written;  // whether pathOf writes this same path for the object
    };
    // Several spellings may lead to one object, but pathOf writes a single form. Below the main
    // timeline it starts at root's child, so A is written "Park/A", never "root/Park/A"; an object
    // placed beside root gets the "stage/" prefix, as Overlay does.
    for (auto [path, found, written] : std::initializer_list<Case>{
             {"stage", stage.get(), true},
             {"root", root, true},
             {"Park", park, true},
             {"root/Park/A", park->getChildByName("A"), false},
             {"stage/root/Park/A", park->getChildByName("A"), false},
             {"Park/Nest/B", nestB, true},
             {"//Nest/B", nestB, false},
             {"//B", park->getChildByName("B"), false},  // the first in display order
             {"Park/A/Skin", park->clip("A")->getChildByName("Skin"), true},
             {"stage/Overlay", overlay.get(), true},
             {"Overlay", nullptr, false},  // not below the main timeline
             {"Park/Nowhere", nullptr, false},
             {"Park/A/Skin/Deeper", nullptr, false},  // a picture has no children
             {"Park/", nullptr, false},
             {"//", nullptr, false},
             {"", nullptr, false},
         }) {
        EXPECT_EQ(stage->find(path), found) << path;
        // Rows that expect null carry false here, which keeps pathOf from being handed a null
        // object.
        if (written) {
            EXPECT_EQ(plat::pathOf(*found), path);
        }
    }
    // Paths below a clip, as a tear-down names its children; "" is the clip itself.
    EXPECT_EQ(park->find("Nest/B"), nestB);
    EXPECT_EQ(park->find(""), park);
    // The result is held in gone so that the detached Nest, and with it the plain pointer nestB,
    // is still there on the next line. The path then starts from the top of the detached branch
    // and is marked as off-stage.
    auto gone = park->removeChild(park->clip("Nest"));
    EXPECT_EQ(plat::pathOf(*nestB), "off-stage Nest/B");
}

// A class with a field of every kind the toy's classes print.
class Gadget : public Clip {
public:
    bool IsOn = true;
    int Count = 3;
    double Speed = 0.5;
    std::string Label = "Hop";
    plat::ColorTransform Tint = plat::ColorTransform::tint(0x35A1C5);
    // Weak entries: listing a ride does not keep it alive, so a reader has to lock an entry before
    // using it.
    std::vector<std::weak_ptr<Clip>> Rides;
    std::shared_ptr<plat::Timer> myTimer;
    // Built once, on the first call, and shared by all Gadgets, which works because the entries
    // are member pointers and not addresses inside one object. The first argument links to Clip's
    // table, where names not listed here are looked up. Skin has no field behind it; it is found
    // among the children by name.
    static const plat::PropertyTable& propertyTable() {
        static const plat::PropertyTable t(&Clip::propertyTable(), {{"IsOn", &Gadget::IsOn},
                                                                    {"Count", &Gadget::Count},
                                                                    {"Speed", &Gadget::Speed},
                                                                    {"Label", &Gadget::Label},
                                                                    {"Tint", &Gadget::Tint},
                                                                    {"Rides", &Gadget::Rides},
                                                                    {"myTimer", &Gadget::myTimer},
                                                                    plat::childProperty("Skin")});
        return t;
    }
    // Without this override a Gadget would answer with Clip's table, and its own fields could not
    // be read by name.
    const plat::PropertyTable& properties() const override { return propertyTable(); }
};

TEST_F(Paths, PropertiesComeFromTheClassTableAndItsBase) {
    auto g = std::make_shared<Gadget>();
    g->name = "Gadget";
    auto skin = l->create("Ball");
    skin->name = "Skin";
    g->addChild(skin);
    park->addChild(g);
    // clip() gives a plain pointer, while Rides needs shared ownership to derive its weak entries
    // from. shared_from_this supplies that as the base type, hence the cast back to Clip.
    g->Rides = {std::static_pointer_cast<Clip>(park->clip("A")->shared_from_this()),
                std::static_pointer_cast<Clip>(park->clip("B")->shared_from_this())};
    g->myTimer = plat::Timer::create(1000, 15);
    g->setX(12);

    EXPECT_EQ(g->field("IsOn"), Value(true));
    // An int field reads back as a double, so 3 has to be compared with 3.0.
    EXPECT_EQ(g->field("Count"), Value(3.0));
    EXPECT_EQ(g->field("Speed"), Value(0.5));
    EXPECT_EQ(g->field("Label"), Value(std::string("Hop")));
    EXPECT_EQ(g->field("Tint"), Value(plat::ColorTransform::tint(0x35A1C5)));
    // A timer reads as text: its state, then firings so far over repeats. This one was created
    // with 15 repeats and never started.
    EXPECT_EQ(g->field("myTimer"), Value(std::string("stopped 0/15")));
    EXPECT_EQ(g->field("Skin"), Value(plat::ObjectRef{skin}));
    auto rides = std::get<plat::ObjectList>(g->field("Rides"));
    ASSERT_EQ(rides.size(), 2u);
    EXPECT_EQ(plat::pathOf(*rides[1].object.lock()), "Park/B");
    // The built-in properties stay reachable through the base table.
    EXPECT_EQ(g->field("x"), Value(12.0));
    EXPECT_EQ(g->field("numChildren"), Value(1.0));
    EXPECT_FALSE(g->property("Nothing"));
    // A picture has no timeline, and a removed child reads as null.
    EXPECT_EQ(skin->getChildByName("Skin")->field("currentFrame"), Value{});
    // The local skin still owns the clip, so the null that follows comes from the search among the
    // children and not from the object being destroyed.
    g->removeChild(skin.get());
    EXPECT_EQ(g->field("Skin"), Value{});
}

}  // namespace
