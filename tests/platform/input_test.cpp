// Touch input: shape-exact hit tests, bubbling, taps and clicks, the primary touch point,
// listeners changed during dispatch, drags with several fingers and drop targets, and which plays
// answer a touch.
#include <gtest/gtest.h>

#include "support.h"
#include "tests/demo/demo_classes.h"

using plat::Clip;
using plat::DisplayObject;
using plat::EventType;
using plat::TouchEvent;
using test::log;

namespace {

// Back: a wooden block (box 50..150); Ball: a clip with a round picture over it (box 60..140);
// Under: a ball below a hoop whose hole is transparent (both centred on 400,100).
const char* kScene = R"({"format":"romp-library/1",
  "pictures":{"ball":{"file":"pictures/ball.svg","width":80,"height":80,"originX":40,"originY":40},
              "block":{"file":"pictures/block.svg","width":100,"height":100,"originX":50,"originY":50},
              "hoop":{"file":"pictures/hoop.svg","width":100,"height":100,"originX":50,"originY":50}},
  "symbols":{
    "Scene":{"layers":[
      {"instance":"Back","picture":"block","keys":[{"x":100,"y":100}]},
      {"instance":"Ball","symbol":"Ball","keys":[{"x":100,"y":100}]},
      {"instance":"Under","symbol":"Ball","keys":[{"x":400,"y":100}]},
      {"instance":"Hoop","picture":"hoop","keys":[{"x":400,"y":100}]},
      {"instance":"Far","symbol":"Ball","keys":[{"x":700,"y":500}]}]},
    "Ball":{"layers":[{"instance":"Skin","picture":"ball"}]}}})";

struct InputTest : test::StageTest {
    void SetUp() override {
        test::StageTest::SetUp();
        scene = place(test::lib(kScene), "Scene");
        scene->name = "Scene";
        ball = scene->clip("Ball");
    }
    // Logs "<event> <currentTarget> <touch id>" for every touch and mouse event on `o`.
    void watch(DisplayObject* o) {
        for (auto t : {EventType::TouchBegin, EventType::TouchMove, EventType::TouchEnd, EventType::TouchTap,
                       EventType::MouseDown, EventType::MouseUp, EventType::Click})
            o->on(t, [o](TouchEvent& e) {
                log().push_back(std::string(plat::eventTypeName(e.type)) + " " + o->name + " " +
                                std::to_string(e.touchPointID));
            });
    }
    // Far follows a finger by its middle; let go, it leaves what it was dropped onto in `dropped`.
    Clip* dragFarByItsMiddle(DisplayObject*& dropped) {
        Clip* far = scene->clip("Far");
        far->on(EventType::TouchBegin, [far](TouchEvent& e) { far->startTouchDrag(e.touchPointID, true); });
        far->on(EventType::TouchEnd, [far, &dropped](TouchEvent& e) {
            far->stopTouchDrag(e.touchPointID);
            dropped = far->dropTarget();
        });
        return far;
    }
    std::string leafAt(double x, double y) {
        auto* o = stage->hitTest({x, y});
        return o ? o->name : "-";
    }
    Clip* scene = nullptr;
    Clip* ball = nullptr;
};

TEST_F(InputTest, HitTestsFollowTheOpaquePixelsOfThePictures) {
    struct Case {
        double x, y;
        const char* leaf;
        const char* target;
    };
    for (Case k : {Case{100, 100, "Skin", "Ball"},   // the ball's middle
                   Case{63, 63, "Back", "Scene"},    // inside the ball's box, outside its disc
                   Case{400, 100, "Skin", "Under"},  // through the hoop's hole
                   Case{400, 62, "Hoop", "Scene"},   // on the hoop's ring
                   Case{52, 52, "-", "-"},           // the block's rounded corner
                   Case{900, 700, "-", "-"}}) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        EXPECT_EQ(leafAt(k.x, k.y), k.leaf);
        auto* t = stage->touchTargetAt({k.x, k.y});
        EXPECT_EQ(t ? t->name : "-", k.target);
    }
}

TEST_F(InputTest, HitTestsFollowTransformsAndMirroring) {
    // Mirrored and scaled up, the ball covers 0..200 around (100,100); rotation keeps a disc a disc.
    ball->setScaleX(-2.5);
    ball->setScaleY(2.5);
    ball->setRotation(30);
    EXPECT_EQ(leafAt(100 + 90, 100), "Skin");
    EXPECT_EQ(leafAt(100 - 90, 100), "Skin");
    EXPECT_EQ(leafAt(100 + 95, 100 + 95), "-");
    ball->setScaleX(0);
    EXPECT_EQ(leafAt(100, 100), "Back") << "a flattened object takes no touches";
}

TEST_F(InputTest, InvisibleAndUntouchableObjectsTakeNoTouches) {
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* leaf;
    };
    for (auto& k : std::vector<Case>{
             {"invisible clip", [&] { ball->setVisible(false); }, "Back"},
             {"invisible parent", [&] { scene->setVisible(false); }, "-"},
             {"untouchable clip", [&] { ball->touchable = false; }, "Back"},
             {"untouchable picture", [&] { ball->getChildByName("Skin")->touchable = false; }, "Back"},
             {"transparent but visible", [&] { ball->setAlpha(0); }, "Skin"},
         }) {
        SCOPED_TRACE(k.what);
        k.change();
        EXPECT_EQ(leafAt(100, 100), k.leaf);
        ball->setVisible(true), scene->setVisible(true), ball->setAlpha(1);
        ball->touchable = true, ball->getChildByName("Skin")->touchable = true;
    }
    // A clip that takes touches as one block is the target for what is inside it.
    scene->touchChildren = false;
    EXPECT_EQ(stage->touchTargetAt({100, 100}), scene);
}

TEST_F(InputTest, AMissPassesOverBranchesAwayFromThePointAndBoxesFollowEveryChange) {
    // A crowd of 2000 balls around (700,500), and a ball rolling from x 100 to 900 in 9 frames.
    auto l = test::lib(R"({"format":"romp-library/1",
      "pictures":{"ball":{"file":"pictures/ball.svg","width":80,"height":80,"originX":40,"originY":40}},
      "symbols":{"Ball":{"layers":[{"instance":"Skin","picture":"ball"}]},
                 "Roll":{"frames":9,"layers":[{"instance":"Rolling","symbol":"Ball",
                                    "keys":[{"x":100,"y":650,"tween":"linear"},{"frame":9,"x":900,"y":650}]}]}}})");
    scene->setVisible(false);
    auto crowd = std::make_shared<Clip>();
    for (int i = 0; i < 2000; ++i) {
        auto b = l->construct("Ball");
        b->setX(700 + i % 7), b->setY(500);
        crowd->addChild(b);
    }
    stage->addChild(crowd);
    Clip* roll = place(l, "Roll");
    roll->stop();
    long before = stage->hitTestVisits();
    EXPECT_EQ(leafAt(300, 300), "-");
    EXPECT_LT(stage->hitTestVisits() - before, 20) << "a miss looked inside the crowd";
    EXPECT_EQ(leafAt(705, 500), "Skin");

    // Each change after the boxes were worked out moves what a touch finds.
    auto* first = crowd->getChildAt(0);
    struct Case {
        const char* what;
        std::function<void()> change;
        plat::Point at;
    };
    for (auto& k : std::vector<Case>{
             {"the crowd moved by code", [&] { crowd->setX(-400), crowd->setY(-200); }, {305, 300}},
             {"one ball moved inside it", [&] { first->setX(1000); }, {600, 300}},
             {"a ball added to it",
              [&] {
                  auto b = l->construct("Ball");
                  b->setX(800), b->setY(200);
                  crowd->addChild(b);
              },
              {400, 0}},
             {"the timeline moved the rolling ball", [&] { roll->gotoAndStop(5); }, {500, 650}},
         }) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(leafAt(k.at.x, k.at.y), "-");
        k.change();
        EXPECT_EQ(leafAt(k.at.x, k.at.y), "Skin");
    }
    crowd->setVisible(false);
    EXPECT_EQ(leafAt(305, 300), "-") << "a hidden crowd";
    crowd->setVisible(true);
    crowd->removeChild(first);
    EXPECT_EQ(leafAt(600, 300), "-") << "a ball taken away";
}

TEST_F(InputTest, TouchesBubbleFromTheChildToItsParentsAndCanBeStopped) {
    watch(ball), watch(scene), watch(stage.get());
    stage->touchBegin(1, 100, 100);
    EXPECT_EQ(log(), (std::vector<std::string>{"touchBegin Ball 1", "touchBegin Scene 1", "touchBegin stage 1",
                                               "mouseDown Ball 1", "mouseDown Scene 1", "mouseDown stage 1"}));
    log().clear();
    DisplayObject* target = nullptr;
    ball->on(EventType::TouchEnd, [&](TouchEvent& e) {
        target = e.target;
        e.stopPropagation();
    });
    stage->touchEnd(1, 100, 100);
    EXPECT_EQ(target, ball);
    EXPECT_EQ(log(), (std::vector<std::string>{"touchEnd Ball 1", "touchTap Ball 1", "touchTap Scene 1",
                                               "touchTap stage 1", "mouseUp Ball 1", "mouseUp Scene 1",
                                               "mouseUp stage 1", "click Ball 1", "click Scene 1",
                                               "click stage 1"}));
}

// What a touch's handlers play answers it (the mix puts it in front); what a frame's tick, an
// action or a timer plays, even in the frame right after the touch, runs by itself.
TEST_F(InputTest, PlaysMadeWhileATouchIsDispatchedAnswerIt) {
    const plat::SoundId id = recorder->openAll({"son/a.mp3"})[0];
    auto play = [id] { plat::audio().play(id); };
    for (auto t : {EventType::TouchBegin, EventType::TouchMove, EventType::TouchEnd, EventType::Click})
        ball->on(t, [play](TouchEvent&) { play(); });
    stage->addTick(play);
    stage->touchBegin(1, 100, 100);
    frames(1);
    stage->touchMove(1, 102, 100);
    stage->touchEnd(1, 102, 100);
    play();
    std::vector<bool> answers;
    for (const auto& e : recorder->log()) answers.push_back(e.answer);
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, true, true, false}));
    EXPECT_FALSE(plat::AnswerScope::active());
}

TEST_F(InputTest, TapsAndClicksNeedTheTouchToBeginAndEndOnTheSameObject) {
    watch(ball);
    struct Case {
        const char* what;
        std::function<void()> touches;
        std::vector<std::string> seen;
    };
    for (auto& k : std::vector<Case>{
             {"same object", [&] { tap(1, 100, 100); },
              {"touchBegin Ball 1", "mouseDown Ball 1", "touchEnd Ball 1", "touchTap Ball 1", "mouseUp Ball 1",
               "click Ball 1"}},
             {"moved off", [&] { stage->touchBegin(1, 100, 100), stage->touchEnd(1, 900, 700); },
              {"touchBegin Ball 1", "mouseDown Ball 1"}},
             {"moved on", [&] { stage->touchBegin(1, 900, 700), stage->touchEnd(1, 100, 100); },
              {"touchEnd Ball 1", "mouseUp Ball 1"}},
             {"moved within", [&] {
                  stage->touchBegin(1, 90, 90);
                  stage->touchMove(1, 110, 110);
                  stage->touchEnd(1, 110, 110);
              },
              {"touchBegin Ball 1", "mouseDown Ball 1", "touchMove Ball 1", "touchEnd Ball 1", "touchTap Ball 1",
               "mouseUp Ball 1", "click Ball 1"}},
         }) {
        SCOPED_TRACE(k.what);
        log().clear();
        k.touches();
        EXPECT_EQ(log(), k.seen);
    }
}

TEST_F(InputTest, OnlyThePrimaryTouchPointRaisesMouseEvents) {
    watch(ball);
    watch(scene->clip("Far"));
    stage->touchBegin(1, 100, 100);  // first finger: primary
    stage->touchBegin(2, 700, 500);  // second finger while the first is down
    stage->touchEnd(1, 100, 100);
    stage->touchBegin(3, 100, 100);  // another finger is still down: not primary
    stage->touchEnd(2, 700, 500);
    stage->touchEnd(3, 100, 100);
    stage->touchBegin(4, 700, 500);  // no finger down: primary again
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "touchBegin Ball 1", "mouseDown Ball 1", "touchBegin Far 2", "touchEnd Ball 1",
                         "touchTap Ball 1", "mouseUp Ball 1", "click Ball 1", "touchBegin Ball 3", "touchEnd Far 2",
                         "touchTap Far 2", "touchEnd Ball 3", "touchTap Ball 3", "touchBegin Far 4",
                         "mouseDown Far 4"}));
    // The stage's pointer follows the primary point only.
    stage->touchMove(4, 650, 450);
    stage->touchBegin(5, 10, 10);
    stage->touchMove(5, 20, 20);
    EXPECT_DOUBLE_EQ(stage->mouseX(), 650);
    EXPECT_DOUBLE_EQ(stage->mouseY(), 450);
}

TEST_F(InputTest, ATouchThatRemovesWhatItTouchedDoesNotReachWhatIsRevealed) {
    // The block hides itself on touch begin and shows the ball it covered: one touch, one thing.
    demo::registerDemoClasses(plat::classes());
    auto demo = plat::Library::load(test::kDemoDir + "library.json");
    Clip* root = place(demo, "DemoRoot");
    auto* ballClip = root->clip("Ball");
    auto* block = root->child<demo::DemoBlock>("Block");
    ASSERT_TRUE(ballClip && block);
    EXPECT_FALSE(ballClip->visible());
    watch(ballClip);
    tap(1, 500, 580);
    EXPECT_TRUE(block->isOpen);
    EXPECT_TRUE(ballClip->visible());
    EXPECT_FALSE(block->visible());
    // The finger lifts over the ball, but the ball takes no tap, click or mouse-down from it.
    EXPECT_EQ(log(), (std::vector<std::string>{"touchEnd Ball 1", "mouseUp Ball 1"}));
    // The next tap is the ball's: it bounces and plays its sound.
    tap(2, 500, 580);
    EXPECT_EQ(ballClip->currentLabel(), "Bounce");
    ASSERT_EQ(recorder->log().size(), 2u);
    EXPECT_EQ(recorder->log()[0].path, demo::DemoBlock::kKnockSound);
    EXPECT_EQ(recorder->log()[1].path, demo::DemoBall::kBoingSound);
}

// ---------------------------------------------------------------- listeners

struct Counter : Clip {
    int a = 0, b = 0;
    void A(TouchEvent&) { ++a; }
    void B(TouchEvent&) { ++b; }
    void RemoveB(TouchEvent&) { removeEventListener(EventType::TouchBegin, this, &Counter::B); }
    void RemoveSelf(TouchEvent&) {
        ++a;
        removeEventListener(EventType::TouchBegin, this, &Counter::RemoveSelf);
    }
};

TEST_F(InputTest, HandlersAreKeyedByOwnerAndMemberAndMayBeRemovedDuringDispatch) {
    auto c = std::make_shared<Counter>();
    TouchEvent e;
    e.type = EventType::TouchBegin;
    c->addEventListener(EventType::TouchBegin, c.get(), &Counter::A);
    c->addEventListener(EventType::TouchBegin, c.get(), &Counter::A);  // once only
    c->dispatch(e);
    EXPECT_EQ(c->a, 1);
    // Removing what is not registered is harmless.
    c->removeEventListener(EventType::TouchBegin, c.get(), &Counter::B);
    c->removeEventListener(EventType::TouchEnd, c.get(), &Counter::A);
    // A handler that removes a later one: the later one is not called in that dispatch.
    c->addEventListener(EventType::TouchBegin, c.get(), &Counter::RemoveB);
    c->addEventListener(EventType::TouchBegin, c.get(), &Counter::B);
    c->dispatch(e);
    EXPECT_EQ(c->b, 0);
    EXPECT_FALSE(c->hasEventListener(EventType::TouchBegin, c.get(), &Counter::B));
    // A handler that removes itself runs once.
    c->removeEventListener(EventType::TouchBegin, c.get(), &Counter::A);
    c->addEventListener(EventType::TouchBegin, c.get(), &Counter::RemoveSelf);
    c->dispatch(e);
    c->dispatch(e);
    EXPECT_EQ(c->a, 3);
    // Lambdas are removed by their handle, even from inside the dispatch.
    int n = 0;
    plat::ListenerKey k2;
    auto k1 = c->on(EventType::TouchEnd, [&](TouchEvent&) { ++n, c->off(EventType::TouchEnd, k2); });
    k2 = c->on(EventType::TouchEnd, [&](TouchEvent&) { n += 100; });
    e.type = EventType::TouchEnd;
    c->dispatch(e);
    c->off(EventType::TouchEnd, k1);
    c->dispatch(e);
    EXPECT_EQ(n, 1);
}

TEST_F(InputTest, AHandlerMayRemoveItsOwnObjectFromTheTree) {
    bool parentReached = false;
    ball->on(EventType::TouchBegin, [&](TouchEvent&) { scene->removeChild(ball); });
    scene->on(EventType::TouchBegin, [&](TouchEvent&) { parentReached = true; });
    tap(1, 100, 100);
    EXPECT_EQ(scene->getChildIndex(ball), -1);
    EXPECT_TRUE(parentReached) << "the chain is fixed when the dispatch starts";
}

// ---------------------------------------------------------------- drags and drop targets

TEST_F(InputTest, DraggingKeepsTheOffsetOrLocksTheOrigin) {
    struct Case {
        bool lock;
        double x, y;  // after the finger moved from (110,120) to (210,320)
    };
    for (Case k : {Case{false, 200, 300}, Case{true, 210, 320}}) {
        SCOPED_TRACE(k.lock);
        ball->setX(100), ball->setY(100);
        auto key = ball->on(EventType::TouchBegin, [&](TouchEvent& e) { ball->startTouchDrag(e.touchPointID, k.lock); });
        stage->touchBegin(7, 110, 120);
        stage->touchMove(7, 210, 320);
        EXPECT_DOUBLE_EQ(ball->x(), k.x);
        EXPECT_DOUBLE_EQ(ball->y(), k.y);
        stage->touchEnd(7, 210, 320);
        stage->touchMove(7, 500, 500);
        EXPECT_DOUBLE_EQ(ball->x(), k.x) << "the drag ends with the touch";
        EXPECT_EQ(stage->draggedBy(7), nullptr);
        ball->off(EventType::TouchBegin, key);
    }
}

TEST_F(InputTest, DragsFollowTheirParentsSpace) {
    // In a parent scaled by 2 and moved, the dragged child moves half as far in its parent's units.
    scene->setScaleX(2), scene->setScaleY(2), scene->setX(-100), scene->setY(-100);
    stage->touchBegin(1, 100, 100);
    ball->startTouchDrag(1, false);
    stage->touchMove(1, 300, 500);
    EXPECT_DOUBLE_EQ(ball->x(), 100 + 100);
    EXPECT_DOUBLE_EQ(ball->y(), 100 + 200);
}

TEST_F(InputTest, SeveralFingersDragSeveralObjectsAtOnce) {
    Clip* far = scene->clip("Far");
    for (Clip* c : {ball, far})
        c->on(EventType::TouchBegin, [c](TouchEvent& e) { c->startTouchDrag(e.touchPointID, true); });
    stage->touchBegin(1, 100, 100);
    stage->touchBegin(2, 700, 500);
    EXPECT_EQ(stage->draggedBy(1), ball);
    EXPECT_EQ(stage->draggedBy(2), far);
    stage->touchMove(2, 650, 400);
    stage->touchMove(1, 150, 160);
    EXPECT_DOUBLE_EQ(ball->x(), 150);
    EXPECT_DOUBLE_EQ(far->x(), 650);
    EXPECT_DOUBLE_EQ(far->y(), 400);
    // Stopping one drag leaves the other.
    ball->stopTouchDrag(1);
    stage->touchMove(1, 0, 0);
    stage->touchMove(2, 600, 300);
    EXPECT_DOUBLE_EQ(ball->x(), 150);
    EXPECT_DOUBLE_EQ(far->x(), 600);
    // stopTouchDrag with another finger's id does not stop this one.
    far->stopTouchDrag(1);
    stage->touchMove(2, 610, 300);
    EXPECT_DOUBLE_EQ(far->x(), 610);
}

TEST_F(InputTest, TheDropTargetIsTheTopmostDrawingUnderTheDragPointButTheDraggedObject) {
    DisplayObject* dropped = nullptr;
    Clip* far = dragFarByItsMiddle(dropped);
    struct Case {
        const char* what;
        double x, y;
        std::function<void()> before;
        const char* target;   // the drawing
        const char* parent;   // the clip the code looks at
    };
    for (auto& k : std::vector<Case>{
             {"onto the ball", 100, 100, [] {}, "Skin", "Ball"},
             {"onto the ball's transparent corner", 63, 63, [] {}, "Back", "Scene"},
             {"onto an invisible ball", 100, 100, [&] { ball->setVisible(false); }, "Back", "Scene"},
             {"onto an untouchable ball", 100, 100, [&] { ball->touchable = false; }, "Back", "Scene"},
             {"onto nothing", 900, 700, [] {}, nullptr, nullptr},
         }) {
        SCOPED_TRACE(k.what);
        k.before();
        dropped = nullptr;
        stage->touchBegin(1, 700, 500);
        stage->touchMove(1, k.x, k.y);
        // The dragged ball is topmost under the point, and excluded.
        EXPECT_EQ(stage->hitTest({k.x, k.y})->parent(), far);
        stage->touchEnd(1, k.x, k.y);
        if (k.target) {
            ASSERT_TRUE(dropped);
            EXPECT_EQ(dropped->name, k.target);
            EXPECT_EQ(dropped->parent()->name, k.parent);
        } else {
            EXPECT_EQ(dropped, nullptr);
        }
        ball->setVisible(true), ball->touchable = true;
        far->setX(700), far->setY(500);
        scene->setChildIndex(far, scene->numChildren() - 1);
    }
}

TEST_F(InputTest, ADraggingFingersMovesAndEndReachTheDraggedObjectWhereverTheFingerIs) {
    // Ball is dragged by finger 1 and released where something else lies on top of it: the
    // hoop's ring, or Far dragged there by finger 2 (the lower of two things let go at one spot).
    struct Case {
        const char* what;
        double x, y;
        bool farOnTop;
    };
    for (Case k : {Case{"over the hoop's ring", 400, 62, false}, Case{"under Far", 700, 500, true}}) {
        SCOPED_TRACE(k.what);
        stage->removeChild(scene);
        scene = place(test::lib(kScene), "Scene");
        ball = scene->clip("Ball");
        Clip* far = scene->clip("Far");
        for (Clip* c : {ball, far})
            c->on(EventType::TouchBegin, [c](TouchEvent& e) { c->startTouchDrag(e.touchPointID, false); });
        log().clear();
        watch(ball);
        stage->touchBegin(1, 100, 100);
        if (k.farOnTop) stage->touchBegin(2, 700, 500);
        stage->touchMove(1, k.x, k.y);
        stage->touchEnd(1, k.x, k.y);
        if (k.farOnTop) stage->touchEnd(2, 700, 500);
        // Begun and ended on the ball: a tap and a click too, as when the ball is under the finger.
        EXPECT_EQ(log(), (std::vector<std::string>{"touchBegin Ball 1", "mouseDown Ball 1", "touchMove Ball 1",
                                                   "touchEnd Ball 1", "touchTap Ball 1", "mouseUp Ball 1",
                                                   "click Ball 1"}));
        EXPECT_EQ(stage->draggedBy(1), nullptr);
    }
}

TEST_F(InputTest, ADraggedObjectKeepsItsMiddleOnTheStageAndDropsWhereItIs) {
    // Far (an 80 px ball, origin at its middle) dragged far off each side stops with its
    // middle on the edge; its drop target is looked for there, not under the finger.
    DisplayObject* dropped = nullptr;
    Clip* far = dragFarByItsMiddle(dropped);
    ball->setX(0), ball->setY(300);
    struct Case {
        double fingerX, fingerY, x, y;
        const char* dropped;
    };
    for (Case k : {Case{-300, 500, 0, 500, "-"}, Case{700, 5000, 700, 768, "-"}, Case{2000, -90, 1024, 0, "-"},
                   Case{1000, 700, 1000, 700, "-"}, Case{-300, 300, 0, 300, "Skin"}}) {
        SCOPED_TRACE(std::to_string(k.fingerX) + "," + std::to_string(k.fingerY));
        stage->touchBegin(1, 700, 500);
        stage->touchMove(1, k.fingerX, k.fingerY);
        EXPECT_DOUBLE_EQ(far->x(), k.x);
        EXPECT_DOUBLE_EQ(far->y(), k.y);
        stage->touchEnd(1, k.fingerX, k.fingerY);
        EXPECT_EQ(dropped ? dropped->name : "-", k.dropped);
        far->setX(700), far->setY(500);
    }
}


// ---------------------------------------------------------------- lost lifts

TEST_F(InputTest, ATouchWhoseLiftIsLostEndsWhereItWasWhenItsIdBeginsAgainOrTheStageIsDeactivated) {
    struct Deactivation : Clip {
        void OnDeactivate() { log().push_back("deactivated"); }
    };
    auto listener = std::make_shared<Deactivation>();
    stage->addDeactivateListener(listener.get(), &Deactivation::OnDeactivate);
    struct Case {
        const char* what;
        std::function<void()> touches;
        std::vector<std::string> seen;
    };
    for (auto& k : std::vector<Case>{
             {"the same id begins on another object",
              [&] {
                  stage->touchBegin(1, 100, 100);
                  stage->touchMove(1, 300, 200);
                  stage->touchBegin(1, 700, 500);
                  stage->touchEnd(1, 300, 300);
              },
              {"touchBegin Ball 1", "mouseDown Ball 1", "touchMove Ball 1", "touchEnd Ball 1",
               "Ball lands at 300,200 on -", "mouseUp Ball 1", "touchBegin Far 1", "mouseDown Far 1",
               "touchEnd Far 1", "Far lands at 300,300 on -", "touchTap Far 1", "mouseUp Far 1", "click Far 1"}},
             {"the same id begins on the same object: a tap and a click for the second touch only",
              [&] {
                  stage->touchBegin(1, 100, 100);
                  stage->touchBegin(1, 100, 100);
                  stage->touchEnd(1, 100, 100);
              },
              {"touchBegin Ball 1", "mouseDown Ball 1", "touchEnd Ball 1", "Ball lands at 100,100 on Scene",
               "mouseUp Ball 1", "touchBegin Ball 1", "mouseDown Ball 1", "touchEnd Ball 1",
               "Ball lands at 100,100 on Scene", "touchTap Ball 1", "mouseUp Ball 1", "click Ball 1"}},
             {"two fingers down at deactivation, then their late moves and lifts",
              [&] {
                  stage->touchBegin(1, 100, 100);
                  stage->touchBegin(2, 700, 500);
                  stage->touchMove(2, 100, 100);  // Far over Ball
                  stage->touchMove(1, 300, 300);
                  stage->deactivate();
                  stage->touchMove(1, 900, 700);
                  stage->touchEnd(1, 900, 700);
                  stage->touchEnd(2, 100, 100);
              },
              {"touchBegin Ball 1", "mouseDown Ball 1", "touchBegin Far 2", "touchMove Far 2", "touchMove Ball 1",
               "touchEnd Ball 1", "Ball lands at 300,300 on -", "mouseUp Ball 1", "touchEnd Far 2",
               "Far lands at 100,100 on Scene", "deactivated"}},
         }) {
        SCOPED_TRACE(k.what);
        // Ball (at 100,100) and Far (at 700,500) follow a finger by their middles and, let go,
        // log where they landed and on what.
        stage->removeChild(scene);
        scene = place(test::lib(kScene), "Scene");
        scene->name = "Scene";
        ball = scene->clip("Ball");
        for (Clip* c : {ball, scene->clip("Far")}) {
            watch(c);
            c->on(EventType::TouchBegin, [c](TouchEvent& e) { c->startTouchDrag(e.touchPointID, true); });
            c->on(EventType::TouchEnd, [c](TouchEvent& e) {
                c->stopTouchDrag(e.touchPointID);
                DisplayObject* on = c->dropTarget();
                log().push_back(c->name + " lands at " + std::to_string(int(c->x())) + "," +
                                std::to_string(int(c->y())) + " on " + (on ? on->parent()->name : "-"));
            });
        }
        log().clear();
        k.touches();
        EXPECT_EQ(log(), k.seen);
        EXPECT_FALSE(stage->draggedBy(1) || stage->draggedBy(2)) << "a finger still drags";
        // Either id begins a touch as before: the ball is tapped where it lies.
        for (int id : {1, 2}) {
            log().clear();
            tap(id, ball->x(), ball->y());
            std::string n = " " + std::to_string(id);
            ASSERT_EQ(log().size(), 7u);
            log().erase(log().begin() + 3);  // its landing
            EXPECT_EQ(log(), (std::vector<std::string>{"touchBegin Ball" + n, "mouseDown Ball" + n, "touchEnd Ball" + n,
                                                       "touchTap Ball" + n, "mouseUp Ball" + n, "click Ball" + n}));
        }
    }
}

TEST_F(InputTest, ATouchEndedAtDeactivationMayChangeTheTreeAndBeginTouches) {
    // Ball's landing takes Far, dragged by another finger, off the stage and begins a new
    // touch: every finger that was down is still ended once, and the new touch is not.
    Clip* far = scene->clip("Far");
    for (Clip* c : {ball, far}) c->on(EventType::TouchBegin, [c](TouchEvent& e) { c->startTouchDrag(e.touchPointID); });
    int farEnds = 0;
    far->on(EventType::TouchEnd, [&](TouchEvent&) { ++farEnds; });
    ball->on(EventType::TouchEnd, [&](TouchEvent&) {
        if (!far) return;
        scene->removeChild(far);
        far = nullptr;
        stage->touchBegin(3, 100, 100);
    });
    stage->touchBegin(1, 100, 100);
    stage->touchBegin(2, 700, 500);
    stage->deactivate();
    EXPECT_EQ(farEnds, 0) << "Far was gone before its finger was ended";
    EXPECT_EQ(stage->draggedBy(1), nullptr);
    EXPECT_EQ(stage->draggedBy(2), nullptr);
    EXPECT_EQ(stage->draggedBy(3), ball) << "a touch begun during the deactivation is a new one";

    // A lift whose handler deactivates: that touch ends once, the others with the deactivation.
    int ends = 0;
    stage->touchEnd(3, 100, 100);
    ball->on(EventType::TouchEnd, [&](TouchEvent& e) {
        ++ends;
        if (e.touchPointID == 4) stage->deactivate();
    });
    stage->touchBegin(4, 100, 100);
    stage->touchBegin(5, 100, 100);
    stage->touchEnd(4, 100, 100);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(stage->draggedBy(5), nullptr);
}

TEST_F(InputTest, NothingDraggedComesToRestUnderAButtonThatKeepsDragsOff) {
    // Back (box 50..150) stands for a corner button; Far (80 px) dragged onto it is pushed out the
    // shorter way that keeps its middle on the stage, 2 px clear, and drops there.
    DisplayObject* dropped = nullptr;
    Clip* far = dragFarByItsMiddle(dropped);
    ball->setVisible(false);
    DisplayObject* button = scene->getChildByName("Back");
    stage->keepDragsOff(*button);
    struct Case {
        double fingerX, fingerY, x, y;
    };
    // The nearest way out: down (y 192), right (x 192), left (x 8, its right edge 2 px left of the box).
    for (Case k : {Case{100, 130, 100, 192}, Case{130, 100, 192, 100}, Case{60, 100, 8, 100}}) {
        SCOPED_TRACE(std::to_string(k.fingerX) + "," + std::to_string(k.fingerY));
        stage->touchBegin(1, 700, 500);
        stage->touchMove(1, k.fingerX, k.fingerY);
        stage->touchEnd(1, k.fingerX, k.fingerY);
        EXPECT_DOUBLE_EQ(far->x(), k.x);
        EXPECT_DOUBLE_EQ(far->y(), k.y);
        EXPECT_EQ(dropped, nullptr) << "dropped onto " << dropped->name;
        far->setX(700), far->setY(500);
    }
    // What follows the dragged thing to its place is kept off with it: a 100 px hoop drawn where
    // Far is pushes Far 10 px further.
    DisplayObject* hoop = scene->getChildByName("Hoop");
    stage->dragAlong(*far, *hoop);
    stage->touchBegin(1, 700, 500);
    stage->touchMove(1, 100, 130);
    stage->touchEnd(1, 100, 130);
    EXPECT_DOUBLE_EQ(far->y(), 202);
    far->setX(700), far->setY(500);
    // A hidden button keeps nothing off.
    button->setVisible(false);
    stage->touchBegin(1, 700, 500);
    stage->touchMove(1, 100, 100);
    stage->touchEnd(1, 100, 100);
    EXPECT_DOUBLE_EQ(far->x(), 100);
}

}  // namespace
