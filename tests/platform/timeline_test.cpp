// Clips and their timelines: frames, labels, frame actions on play and on jumps, timeline
// children over frame spans, construction order, tweens and paths.
#include <gtest/gtest.h>

#include "support.h"

using plat::Clip;
using test::log;

namespace {

// Drives clips through their public calls and checks the playhead, the children on display and the
// order in which actions run. The stage tests parse a small JSON library, construct a symbol, add
// it to the stage and run its construction actions, then jump the clip or step the stage. Actions
// write to the shared log, which SetUp empties, so its content is the record a test compares. The
// class registry is shared too, but TearDown does not reset it, so a test that swaps a class puts
// Logged back. The tween tests use no stage and ask a layer directly for its state at a frame.
const char* kFiveFrames = R"({"format":"romp-library/1","symbols":{
  "Five":{"frames":5,"labels":{"A":2,"B":4}}}})";

// Records each entered frame of `c` as "<name>:<frame>".
void logFrames(Clip* c) {
    // Frames count from 1, so the loop includes totalFrames(). The action reads the name when it
    // runs, not when it is attached.
    for (int f = 1; f <= c->totalFrames(); ++f)
        c->addFrameScript(f, [c, f] { log().push_back(c->name + ":" + std::to_string(f)); });
}

// Gives a test a five-frame clip that stands on frame 1, is playing and has an empty log. The
// expected lists in the tests rely on that starting point.
struct TimelineTest : test::StageTest {
    std::shared_ptr<plat::Library> five = test::lib(kFiveFrames);
    // The actions are attached before the construction actions run, so the set-up goes through the
    // same path as in real use. The stage holds the clip after the local pointer is gone, so the
    // returned raw pointer is good while the clip stays on the stage.
    Clip* make() {
        auto c = five->construct("Five");
        c->name = "c";
        logFrames(c.get());
        stage->addChild(c);
        c->runConstructionActions();
        // The set-up has just run frame 1's action and logged "c:1". Clearing it here leaves just
        // what the test itself causes.
        log().clear();
        return c.get();
    }
};

TEST_F(TimelineTest, FrameActionsRunWhenThePlayheadEntersByPlayingOrByJump) {
    // One row is one call on a fresh clip that plays on frame 1, with the frame, the play state
    // and the actions expected afterwards.
    struct Case {
        const char* what;
        std::function<void(Clip*)> act;
        int frame;
        bool playing;
        std::vector<std::string> ran;
    };
    // The rows that change nothing expect playing to be true, because a call that cannot move must
    // not stop the clip either. The jump to frame 1 shows the opposite: standing on the target
    // already still counts as entering it, so its action runs and the clip stops.
    std::vector<Case> cases = {
        {"play on", [this](Clip*) { stage->frame(); }, 2, true, {"c:2"}},
        {"gotoAndStop frame", [](Clip* c) { c->gotoAndStop(4); }, 4, false, {"c:4"}},
        {"gotoAndPlay label", [](Clip* c) { c->gotoAndPlay("B"); }, 4, true, {"c:4"}},
        {"gotoAndStop label", [](Clip* c) { c->gotoAndStop("A"); }, 2, false, {"c:2"}},
        {"jump to the frame it stands on", [](Clip* c) { c->gotoAndStop(1); }, 1, false, {"c:1"}},
        {"unknown label changes nothing", [](Clip* c) { c->gotoAndStop("Nope"); }, 1, true, {}},
        {"frame past the end goes to the last", [](Clip* c) { c->gotoAndStop(99); }, 5, false, {"c:5"}},
        {"nextFrame steps and stops", [](Clip* c) { c->nextFrame(); }, 2, false, {"c:2"}},
        {"prevFrame on frame 1 changes nothing", [](Clip* c) { c->prevFrame(); }, 1, true, {}},
        {"nextFrame on the last frame changes nothing",
         [](Clip* c) {
             // The jump to frame 5 logs "c:5", which is cleared so that the row sees the effect of
             // nextFrame alone. It was gotoAndPlay, so a nextFrame that wrongly stopped the clip
             // would show.
             c->gotoAndPlay(5);
             log().clear();
             c->nextFrame();
         },
         5, true, {}},
        {"prevFrame steps back and stops",
         [](Clip* c) {
             // Starting from frame 3 while playing gives prevFrame a frame to go back to and a
             // play state to end.
             c->gotoAndPlay(3);
             log().clear();
             c->prevFrame();
         },
         2, false, {"c:2"}},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        Clip* c = make();
        k.act(c);
        // A jump from code runs the destination's action before the call returns.
        EXPECT_EQ(log(), k.ran);
        EXPECT_EQ(c->currentFrame(), k.frame);
        EXPECT_EQ(c->isPlaying(), k.playing);
        // Takes this row's clip away, since stage->frame() steps whatever is on the stage and a
        // clip left behind would add its own entries to a later row's log.
        stage->removeChild(c);
    }
}

TEST_F(TimelineTest, PlayingPastTheLastFrameGoesOnAtFrameOne) {
    Clip* c = make();
    // Six steps from frame 1 of five: four reach frame 5, the fifth wraps to 1 and runs its action
    // again, the sixth enters 2.
    frames(6);
    EXPECT_EQ(log(), (std::vector<std::string>{"c:2", "c:3", "c:4", "c:5", "c:1", "c:2"}));
    EXPECT_TRUE(c->isPlaying());
}

TEST_F(TimelineTest, StoppedClipsAndOneFrameClipsDoNotRunActionsAgain) {
    Clip* c = make();
    // Two ways of not moving are compared: this clip has frames to go to but is stopped, while the
    // other one plays but has a single frame.
    c->stop();
    auto one = test::lib(R"({"format":"romp-library/1","symbols":{"One":{}}})")->construct("One");
    int runs = 0;
    one->addFrameScript(1, [&] { ++runs; });
    stage->addChild(one);
    one->runConstructionActions();
    frames(3);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(c->currentFrame(), 1);
    // The one run comes from runConstructionActions. Three steps on a one-frame clip must not
    // count as wrapping round to frame 1, or its action would run on each of them.
    EXPECT_EQ(runs, 1);
}

TEST_F(TimelineTest, CurrentLabelIsTheLatestLabelAtOrBeforeTheFrame) {
    Clip* c = make();
    // Index 0 is a filler so that expected[f] can be read with the frame number. With A on 2 and B
    // on 4, frame 1 has no label, 2 and 3 give A, and 4 and 5 give B.
    const char* expected[] = {"", "", "A", "A", "B", "B"};
    for (int f = 1; f <= 5; ++f) {
        c->gotoAndStop(f);
        EXPECT_EQ(c->currentLabel(), expected[f]) << "frame " << f;
    }
    EXPECT_EQ(c->frameOfLabel("B"), 4);
    // Zero means not found and cannot be mistaken for a frame, since frames start at 1.
    EXPECT_EQ(c->frameOfLabel("b"), 0) << "labels are exact strings";
}

TEST_F(TimelineTest, AnActionMayReplaceOrRemoveItself) {
    Clip* c = make();
    // Replaces the logging action that make() put on frame 3, which is why "c:3" is absent from
    // the expected log.
    c->addFrameScript(3, [c] {
        log().push_back("first");
        // The running action overwrites its own slot, so its function must stay alive until it
        // returns. The new action waits for the next entry: the first jump logs "first" and the
        // second logs "second".
        c->addFrameScript(3, [] { log().push_back("second"); });
    });
    c->gotoAndStop(3);
    c->gotoAndStop(3);
    // A null action empties the slot, so the third jump enters frame 3 and logs nothing.
    c->addFrameScript(3, nullptr);
    c->gotoAndStop(3);
    EXPECT_EQ(log(), (std::vector<std::string>{"first", "second"}));
}

// ---------------------------------------------------------------- runaway recursion

TEST_F(TimelineTest, AnActionThatJumpsToItsOwnFrameForeverIsCutOff) {
    Clip* c = make();
    int runs = 0;
    c->addFrameScript(3, [&] {
        ++runs;
        // The jump runs frame 3's action again before this one returns, so the calls nest until
        // the cut-off refuses to run another.
        c->gotoAndPlay(3);
    });
    // Keeps the cut-off's message out of the test output and makes its text available for the
    // check at the end.
    testing::internal::CaptureStderr();
    c->gotoAndStop(3);
    std::string err = testing::internal::GetCapturedStderr();
    // Cut off at a fixed depth, the same on every run.
    EXPECT_GT(runs, 1);
    // The bound is loose on purpose: the tests fix that the depth is small and repeatable, not its
    // exact value.
    EXPECT_LE(runs, 64);
    int first = runs;
    // The second round must reach the same count. If the nesting depth were not wound back after a
    // cut-off, this round would start part of the way up and stop sooner.
    runs = 0;
    c->gotoAndStop(3);
    EXPECT_EQ(runs, first);
    EXPECT_EQ(c->currentFrame(), 3);
#ifndef NDEBUG
    // The message is checked in builds without NDEBUG alone; the cut-off itself is checked in both
    // kinds of build.
    EXPECT_NE(err.find("cut off"), std::string::npos) << err;
#endif
}

TEST_F(TimelineTest, TwoClipsJumpingEachOtherForeverAreCutOff) {
    Clip* a = make();
    Clip* b = make();
    long runs = 0;
    // Both actions replace the logging ones on frame 2. The run goes a, b, a, b and so on, so
    // neither clip is re-entered directly from its own action and the loop shows only across the
    // two.
    a->addFrameScript(2, [&] { ++runs, b->gotoAndStop(2); });
    b->addFrameScript(2, [&] { ++runs, a->gotoAndStop(2); });
    testing::internal::CaptureStderr();
    a->gotoAndStop(2);
    testing::internal::GetCapturedStderr();
    // More than two runs means that a was entered again from within its own action, so the cut-off
    // does not forbid a first return.
    EXPECT_GT(runs, 2);
    EXPECT_LT(runs, 1000);
}

TEST_F(TimelineTest, AChainThroughManyClipsIsCutOffBeforeTheStackRunsOut) {
    // Each clip's action sends the next clip on: 2000 nested actions if nothing stopped it.
    std::vector<Clip*> chain;
    // All the clips stay on the stage together, so the raw pointers in the chain remain good for
    // the whole test.
    for (int i = 0; i < 2000; ++i) chain.push_back(make());
    int runs = 0;
    // The last clip has no successor and keeps its logging action. That leaves 1999 actions that
    // count, so a result below 1999 proves that the chain was stopped early.
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i]->addFrameScript(2, [&runs, next = chain[i + 1]] { ++runs, next->gotoAndStop(2); });
    testing::internal::CaptureStderr();
    chain[0]->gotoAndStop(2);
    testing::internal::GetCapturedStderr();
    // No clip is entered twice here, so a limit on one clip's repeats would not catch it; the
    // nesting across clips has to be limited as well. The lower bound keeps that limit high enough
    // for long but honest chains.
    EXPECT_GE(runs, 100);
    EXPECT_LT(runs, 1999);
    // With runs at 100, the actions of clips 0 to 99 ran, and the last of them sent clip 100 to
    // frame 2. So the index equal to the count is the clip that moved without running its action.
    EXPECT_EQ(chain[size_t(runs)]->currentFrame(), 2) << "the last jump happened, its action did not run";
}

TEST_F(TimelineTest, ALongChainOfDistinctFramesIsNotARunaway) {
    auto l = test::lib(R"({"format":"romp-library/1","symbols":{"Long":{"frames":200}}})");
    // The set-up runs before the actions are attached, so frame 1 does nothing yet and the chain
    // starts with the jump below.
    auto c = l->construct("Long");
    stage->addChild(c);
    c->runConstructionActions();
    // Each frame steps on to the next one from its own action.
    for (int f = 1; f < 200; ++f) c->addFrameScript(f, [p = c.get()] { p->nextFrame(); });
    // Entering frame 1 again starts it: 199 actions, each one frame further, end on 200, which has
    // no action. That is more than the 64 runs allowed for one repeating frame, so distinct frames
    // must not be counted as repeats.
    c->gotoAndStop(1);
    EXPECT_EQ(c->currentFrame(), 200);
}

// ---------------------------------------------------------------- the frame step

struct FrameStepTest : test::StageTest {
    // Parent P (4 frames) with child K (5 frames, all frames) and, on frame 3 only, N.
    std::shared_ptr<plat::Library> l = test::lib(R"({"format":"romp-library/1","symbols":{
      "P":{"frames":4,"layers":[{"instance":"K","symbol":"K"},
                                 {"instance":"N","symbol":"K","from":3,"to":3}]},
      "K":{"frames":5}}})");
};

// P goes from 1 to 2 and its action sends K to 4. If K still took its own turn in that step it
// would end on 5; it gets there with the second step instead.
TEST_F(FrameStepTest, AClipJumpedDuringTheStepStaysWhereItWasSent) {
    Clip* p = place(l, "P");
    Clip* k = p->clip("K");
    // The parent steps first and sends its child on; the child does not step past it.
    p->addFrameScript(2, [k] { k->gotoAndPlay(4); });
    stage->frame();
    EXPECT_EQ(p->currentFrame(), 2);
    EXPECT_EQ(k->currentFrame(), 4);
    stage->frame();
    EXPECT_EQ(k->currentFrame(), 5);
}

TEST_F(FrameStepTest, AChildThatJumpsItsParentLeavesItThere) {
    Clip* p = place(l, "P");
    Clip* k = p->clip("K");
    // By the time K enters frame 2, P has already stepped to 2 in the same step. The jump back to
    // 1 is therefore the last word on P, and K keeps its place because its span covers both
    // frames.
    k->addFrameScript(2, [p] { p->gotoAndStop(1); });
    stage->frame();
    EXPECT_EQ(p->currentFrame(), 1);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(k->currentFrame(), 2);
}

TEST_F(FrameStepTest, ChildrenMadeDuringTheStepStartOnFrameOne) {
    Clip* p = place(l, "P");
    // Two steps bring P to frame 3, where N's span starts. N is made in the middle of the second
    // step and must not be stepped in it, or it would show frame 2.
    frames(2);
    Clip* n = p->clip("N");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->currentFrame(), 1);
    // Also when a jump made them before their parent's turn in the step.
    p->gotoAndStop(1);
    Clip* other = place(l, "P");
    // At index 0 the other clip comes before p in the step, so its jump makes N while p and its
    // children still have their turn ahead.
    stage->setChildIndex(other, 0);
    other->addFrameScript(2, [p] { p->gotoAndStop(3); });
    stage->frame();
    ASSERT_TRUE(p->clip("N"));
    EXPECT_EQ(p->clip("N")->currentFrame(), 1);
}

TEST_F(FrameStepTest, ATouchThatStartsAClipTakesEffectOnItsNextFrameWhichTheTickSees) {
    Clip* p = place(l, "P");
    // With the clip stopped on frame 1, any later move can come only from the touch.
    p->stop();
    std::vector<int> seen;
    // The tick runs after the clips have moved, so it records the new frame. The first step gives
    // 1, the touch starts the clip without moving it, and the second step gives 2.
    stage->addTick([&] { seen.push_back(p->currentFrame()); });
    // Nothing drawn to touch: the touch goes to the stage; play the clip from a stage handler.
    stage->on(plat::EventType::TouchBegin, [p](plat::TouchEvent&) { p->play(); });
    stage->frame();
    stage->touchBegin(1, 10, 10);
    EXPECT_EQ(p->currentFrame(), 1);
    stage->frame();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

// ---------------------------------------------------------------- timeline children

struct ChildrenTest : test::StageTest {
    // Layers: Low (1-4), Mid (2-3, keyframed), Top (1-4); Pic is a picture on 1-2.
    std::shared_ptr<plat::Library> l = test::lib(R"({"format":"romp-library/1",
      "pictures":{"ball":{"file":"pictures/ball.svg","width":80,"height":80}},
      "symbols":{
        "P":{"frames":6,"layers":[
          {"instance":"Low","symbol":"K","from":1,"to":4},
          {"instance":"Mid","symbol":"K","from":2,"to":3,
           "keys":[{"frame":2,"x":10,"y":20,"tween":"linear"},{"frame":3,"x":30,"y":40}]},
          {"instance":"Pic","picture":"ball","from":1,"to":2},
          {"instance":"Top","symbol":"K","from":1,"to":4}]},
        "K":{"frames":9}}})");
    // Names in display order, bottom first, so a list comparison checks which children exist and
    // how they are stacked.
    std::vector<std::string> names(Clip* p) {
        std::vector<std::string> n;
        for (int i = 0; i < p->numChildren(); ++i) n.push_back(p->getChildAt(i)->name);
        return n;
    }
};

TEST_F(ChildrenTest, ChildrenPersistWithTheirStateWhileTheirSpanLasts) {
    Clip* p = place(l, "P");
    auto* low = p->clip("Low");
    ASSERT_TRUE(low);
    EXPECT_EQ(names(p), (std::vector<std::string>{"Low", "Pic", "Top"}));
    // Two steps bring P to frame 3: Pic's span has ended at 2 and Mid's has begun. Low has stepped
    // along with its parent from 1 to 3.
    frames(2);
    // Same instance, own playhead carried on.
    EXPECT_EQ(p->clip("Low"), low);
    EXPECT_EQ(low->currentFrame(), 3);
    EXPECT_EQ(names(p), (std::vector<std::string>{"Low", "Mid", "Top"}));
    // A jump inside the span keeps it too.
    p->gotoAndStop(1);
    EXPECT_EQ(p->clip("Low"), low);
    EXPECT_FALSE(p->clip("Mid"));
}

TEST_F(ChildrenTest, LeavingTheSpanRemovesTheChildAndEnteringItAgainMakesANewOne) {
    Clip* p = place(l, "P");
    // A weak pointer, since a shared one would itself keep the child alive and defeat the expiry
    // check.
    auto low = p->clip("Low")->weak_from_this();
    p->gotoAndStop(5);
    EXPECT_FALSE(p->clip("Low"));
    EXPECT_TRUE(low.expired()) << "nothing else holds a removed timeline child";
    p->gotoAndStop(2);
    ASSERT_TRUE(p->clip("Low"));
    // Frame 1 shows that the child was made anew and did not resume from an old playhead.
    EXPECT_EQ(p->clip("Low")->currentFrame(), 1);
}

TEST_F(ChildrenTest, NewChildrenGoToTheirLayersDepthBelowCodeAddedChildren) {
    Clip* p = place(l, "P");
    auto extra = std::make_shared<Clip>();
    extra->name = "Extra";
    p->addChild(extra);
    p->gotoAndStop(2);
    // Mid enters between Low and Pic, where its layer lies, and not on top of the list. Extra
    // belongs to no layer and stays above.
    EXPECT_EQ(names(p), (std::vector<std::string>{"Low", "Mid", "Pic", "Top", "Extra"}));
    // Brought to the front by code, Low keeps its span; Mid comes back at its depth.
    p->addChild(p->childPtrAt(0));
    // Frame 4 is past the spans of Mid and Pic but inside those of Low and Top. The return to 2
    // therefore makes the first two again and has to place them below Top, although Low no longer
    // marks the bottom.
    p->gotoAndStop(4);
    p->gotoAndStop(2);
    EXPECT_EQ(names(p), (std::vector<std::string>{"Mid", "Pic", "Top", "Extra", "Low"}));
}

TEST_F(ChildrenTest, AChildRemovedByCodeStaysAwayUntilItsSpanIsLeft) {
    Clip* p = place(l, "P");
    p->removeChild(p->getChildByName("Top"));
    // P goes on to frame 4, the last of Top's span, and the timeline must not make Top again on
    // the way.
    frames(3);
    EXPECT_FALSE(p->getChildByName("Top"));
    // Frame 6 lies outside Top's span, which ends the effect of the removal. Entering the span
    // again at frame 1 makes a new Top.
    p->gotoAndStop(6);
    p->gotoAndStop(1);
    EXPECT_TRUE(p->getChildByName("Top"));
}

TEST_F(ChildrenTest, PropertiesSetByCodeAreNoLongerDrivenByTheTimeline) {
    Clip* p = place(l, "P");
    p->gotoAndStop(2);
    Clip* mid = p->clip("Mid");
    EXPECT_DOUBLE_EQ(mid->x(), 10);
    // Code takes over single properties, not the whole child. Frame 3's keyframe says x 30 and y
    // 40: x stays at 500 because code has set it, while y still moves to 40.
    mid->setX(500);
    mid->setVisible(false);
    p->gotoAndStop(3);
    EXPECT_DOUBLE_EQ(mid->x(), 500);
    EXPECT_DOUBLE_EQ(mid->y(), 40) << "y is still the timeline's";
    EXPECT_FALSE(mid->visible());
}

TEST_F(ChildrenTest, ChildrenByNameAndChildListOperations) {
    Clip* p = place(l, "P");
    auto a = std::make_shared<Clip>(), b = std::make_shared<Clip>();
    a->name = b->name = "Twin";
    p->addChildAt(a, 0);
    p->addChild(b);
    EXPECT_EQ(p->getChildByName("Twin"), a.get()) << "first match in display order";
    // Moving b to the bottom pushes a up to index 1, so the same name now finds b.
    p->setChildIndex(b.get(), 0);
    EXPECT_EQ(p->getChildByName("Twin"), b.get());
    EXPECT_EQ(p->getChildIndex(a.get()), 1);
    // Moving to another parent takes it out of the first.
    Clip* top = p->clip("Top");
    // A child has one parent at a time, so this also removes a from p. Afterwards p reports -1 for
    // its index and null when asked to remove it.
    top->addChild(a);
    EXPECT_EQ(a->parent(), top);
    EXPECT_EQ(p->getChildIndex(a.get()), -1);
    EXPECT_EQ(p->removeChild(a.get()), nullptr) << "not a child";
    // A clip never goes inside itself or its own children.
    EXPECT_EQ(top->addChild(p->shared_from_this()), nullptr);
    // The clip top is already a's parent, so adding it here would close a loop. The refusal
    // returns null and leaves the tree as it was.
    EXPECT_EQ(a->addChild(std::static_pointer_cast<plat::DisplayObject>(top->shared_from_this())), nullptr);
    EXPECT_EQ(top->parent(), p);
}

// ---------------------------------------------------------------- construction order

// A class that logs its construction (by symbol) and its frame actions (by instance name).
struct Logged : Clip {
    // Symbol name, parent and frame count must already be known inside the constructor, before any
    // caller could set them. The instance name is read later, when an action runs, because a test
    // may assign it after construction.
    Logged() {
        log().push_back("new " + symbolName() + (parent() ? " in " + parent()->symbolName() : ""));
        for (int f = 1; f <= totalFrames(); ++f)
            addFrameScript(f, [this, f] { log().push_back(name + ":" + std::to_string(f)); });
    }
};

// The library is parsed before SetUp registers the classes, so a class is looked up when a clip is
// made. That also lets a test swap a class without parsing again.
struct OrderTest : test::StageTest {
    void SetUp() override {
        test::StageTest::SetUp();
        for (const char* s : {"OScene", "OLow", "OHigh", "OInner"}) plat::classes().add<Logged>(s);
    }
    std::shared_ptr<plat::Library> l = test::lib(R"({"format":"romp-library/1","symbols":{
      "OScene":{"frames":2,"layers":[
        {"instance":"Low","symbol":"OLow"},
        {"instance":"High","symbol":"OHigh"},
        {"instance":"Low2","symbol":"OLow","from":2},
        {"instance":"High2","symbol":"OHigh","from":2}]},
      "OLow":{"frames":3},
      "OHigh":{"layers":[{"instance":"Inner","symbol":"OInner"}]},
      "OInner":{}}})");
};

TEST_F(OrderTest, ChildrenAreAllMadeBottomToTopThenSetUpChildrenFirstThenTheParent) {
    auto scene = l->construct("OScene");
    scene->name = "Scene";
    stage->addChild(scene);
    scene->runConstructionActions();
    // The log shows two passes. Making goes bottom to top, with a clip's children made before its
    // own constructor runs, so OInner precedes OHigh and OScene comes last. The set-up pass
    // follows in the same order. The scene has no "in" part because it was made before it had a
    // parent.
    EXPECT_EQ(log(), (std::vector<std::string>{"new OLow in OScene", "new OInner in OHigh",
                                               "new OHigh in OScene", "new OScene", "Low:1",
                                               "Inner:1", "High:1", "Scene:1"}));
    log().clear();
    scene->stop();
    for (int i = 0; i < scene->numChildren(); ++i)
        if (auto* c = dynamic_cast<Clip*>(scene->getChildAt(i))) c->stop();
    scene->gotoAndStop(2);
    // The jump makes both new children before setting up either, then runs the scene's own action
    // last. Low and High span both frames, so they are kept and log nothing.
    EXPECT_EQ(log(), (std::vector<std::string>{"new OLow in OScene", "new OInner in OHigh", "new OHigh in OScene",
                                               "Low2:1", "Inner:1", "High2:1", "Scene:2"}));
}

TEST_F(OrderTest, ASetUpFindsItsSiblingsWhateverTheirDepth) {
    // The lower child's set-up sees the upper one already made, and vice versa.
    std::vector<std::string> seen;
    // The action holds a raw pointer to its own clip, since a shared one would make the clip keep
    // itself alive.
    plat::classes().add("OLow", [&] {
        auto c = std::make_shared<Clip>();
        c->addFrameScript(1, [&seen, p = c.get()] { seen.push_back(p->parent()->getChildByName("High") ? "High" : "-"); });
        return c;
    });
    plat::classes().add("OHigh", [&] {
        auto c = std::make_shared<Clip>();
        c->addFrameScript(1, [&seen, p = c.get()] { seen.push_back(p->parent()->getChildByName("Low") ? "Low" : "-"); });
        return c;
    });
    place(l, "OScene");
    // Low finding High is the telling half. If a child were set up as soon as it was made, High
    // would not exist yet and the first entry would be "-".
    EXPECT_EQ(seen, (std::vector<std::string>{"High", "Low"}));
    // These factories refer to the local vector, so they must not remain in the shared registry
    // after the test body ends.
    plat::classes().add<Logged>("OLow");
    plat::classes().add<Logged>("OHigh");
}

TEST_F(OrderTest, ASiblingJumpedBeforeItsSetUpIsSetUpFirstAndRunsEachActionOnce) {
    // Low's set-up sends its upper sibling High to its frame 1 again: High is set up first.
    plat::classes().add("OLow", [] {
        auto c = std::make_shared<Logged>();
        // Replaces the frame 1 action that Logged's constructor attached, keeping the same log
        // text and adding the jump.
        c->addFrameScript(1, [p = c.get()] {
            log().push_back("Low:1");
            p->parent()->clip("High")->gotoAndStop(1);
        });
        return std::static_pointer_cast<Clip>(c);
    });
    auto scene = l->construct("OScene", "Scene");
    stage->addChild(scene);
    scene->runConstructionActions();
    plat::classes().add<Logged>("OLow");
    std::vector<std::string> actions;
    for (auto& s : log())
        if (s.rfind("new", 0) != 0) actions.push_back(s);
    // After Low:1, the jump finds High not yet set up, so Inner:1 and High:1 run first. Then the
    // jump's own entry to frame 1 gives the second High:1. The scene's pass afterwards skips High,
    // or both entries would appear again.
    EXPECT_EQ(actions, (std::vector<std::string>{"Low:1", "Inner:1", "High:1", "High:1", "Scene:1"}));
}

// Sends itself to frame 3 from its constructor, where frame 3's action is already attached.
struct StartsLater : Clip {
    // The action is attached before the jump, so an empty log after construction shows that it was
    // held back and not that it was missing.
    StartsLater() {
        addFrameScript(3, [this] { log().push_back(name + ":3"); });
        gotoAndStop(3);
    }
};

TEST_F(OrderTest, AJumpInAClassConstructorOnlyMovesThePlayheadAndTheSetUpRunsItsAction) {
    plat::classes().add<StartsLater>("OInner");
    auto l2 = test::lib(R"({"format":"romp-library/1","symbols":{
      "Host":{"layers":[{"instance":"Late","symbol":"OInner"}]},
      "OInner":{"frames":4,"layers":[{"instance":"OnThree","symbol":"Bare","from":3,"to":3}]},
      "Bare":{}}})");
    auto host = l2->construct("Host", "Host");
    auto* late = host->clip("Late");
    EXPECT_TRUE(log().empty()) << "no action runs during construction";
    EXPECT_EQ(late->currentFrame(), 3);
    EXPECT_TRUE(late->getChildByName("OnThree")) << "frame 3's children are there";
    stage->addChild(host);
    host->runConstructionActions();
    // The set-up runs the action of the frame the clip stands on, which is 3 and not 1, and runs
    // it once.
    EXPECT_EQ(log(), (std::vector<std::string>{"Late:3"}));
    plat::classes().add<Logged>("OInner");
}

// ---------------------------------------------------------------- tweens and paths

TEST(Tweens, KeyframesHoldOrTweenLinearlyOrEased) {
    // Eleven frames make ten steps, so frame 6 is exactly halfway: (6 - 1) / (11 - 1) = 0.5.
    auto l = test::lib(R"({"format":"romp-library/1","symbols":{"S":{"frames":11,"layers":[
      {"instance":"Hold","symbol":"E","keys":[{"frame":1,"x":0},{"frame":11,"x":100}]},
      {"instance":"Lin","symbol":"E","keys":[{"frame":1,"x":0,"tween":"linear"},{"frame":11,"x":100}]},
      {"instance":"In","symbol":"E","keys":[{"frame":1,"x":0,"tween":"easeIn"},{"frame":11,"x":100}]},
      {"instance":"Out","symbol":"E","keys":[{"frame":1,"x":0,"tween":"easeOut"},{"frame":11,"x":100}]},
      {"instance":"InOut","symbol":"E","keys":[{"frame":1,"x":0,"tween":"easeInOut"},{"frame":11,"x":100}]}]},
      "E":{}}})");
    struct Case {
        const char* layer;
        double at6, at11;  // halfway and at the end
    };
    // Halfway along 0 to 100, easeIn gives 0.5 squared, or 25, and easeOut mirrors it at 75.
    // EaseInOut is symmetrical and meets the linear value of 50. Hold keeps the first key's value
    // until the next key's own frame.
    for (Case k : {Case{"Hold", 0, 100}, Case{"Lin", 50, 100}, Case{"In", 25, 100}, Case{"Out", 75, 100},
                   Case{"InOut", 50, 100}}) {
        SCOPED_TRACE(k.layer);
        auto& p = *std::find_if(l->symbol("S")->layers.begin(), l->symbol("S")->layers.end(),
                                [&](auto& q) { return q.instance == k.layer; });
        EXPECT_NEAR(p.stateAt(6, l->paths()).x, k.at6, 1e-9);
        EXPECT_NEAR(p.stateAt(11, l->paths()).x, k.at11, 1e-9);
        EXPECT_NEAR(p.stateAt(1, l->paths()).x, 0, 1e-9);
    }
    // Eased tweens start slowly or end slowly.
    auto& in = l->symbol("S")->layers[2];
    // Frame 2 is a tenth of the way, where a linear tween would be at 10. The bound asks for less
    // than half of that.
    EXPECT_LT(in.stateAt(2, l->paths()).x, 10 * 0.5);
}

TEST(Tweens, MotionAlongAPathFollowsItsLengthAndOrientsAlongIt) {
    // Path L is 200 long, so the four steps from frame 1 to 5 cover 50 each. The square's closing
    // side counts towards its length, which makes 400, or 100 a step. The second keys name no path
    // and continue on the first key's.
    auto l = test::lib(R"({"format":"romp-library/1",
      "paths":{"L":{"points":[[0,0],[100,0],[100,100]]},"Sq":{"points":[[0,0],[100,0],[100,100],[0,100]],"closed":true}},
      "symbols":{"S":{"frames":5,"layers":[
        {"instance":"Car","symbol":"E","keys":[{"frame":1,"path":"L","along":0,"orient":true,"tween":"linear"},
                                               {"frame":5,"along":1}]},
        {"instance":"Train","symbol":"E","keys":[{"frame":1,"path":"Sq","along":0,"tween":"linear"},
                                                 {"frame":5,"along":1}]}]},
      "E":{}}})");
    const auto& car = l->symbol("S")->layers[0];
    const auto& train = l->symbol("S")->layers[1];
    struct Case {
        int frame;
        double x, y, rot;
    };
    // Frame 3 lands exactly on the corner and still has the direction of the side it arrived on, 0
    // degrees. The turn to 90 shows from frame 4.
    for (Case k : {Case{1, 0, 0, 0}, Case{2, 50, 0, 0}, Case{3, 100, 0, 0}, Case{4, 100, 50, 90}, Case{5, 100, 100, 90}}) {
        auto s = car.stateAt(k.frame, l->paths());
        EXPECT_NEAR(s.x, k.x, 1e-9) << k.frame;
        EXPECT_NEAR(s.y, k.y, 1e-9) << k.frame;
        EXPECT_NEAR(s.rotation, k.rot, 1e-9) << k.frame;
    }
    // A closed loop goes once round: a quarter of the way is the second corner.
    EXPECT_NEAR(train.stateAt(2, l->paths()).x, 100, 1e-9);
    EXPECT_NEAR(train.stateAt(2, l->paths()).y, 0, 1e-9);
    // Three quarters of the way is 300 along, the fourth corner. Without the closing side the loop
    // would be 300 long and frame 5 would end here instead of back at the start.
    EXPECT_NEAR(train.stateAt(4, l->paths()).x, 0, 1e-9);
    EXPECT_NEAR(train.stateAt(4, l->paths()).y, 100, 1e-9);
    EXPECT_NEAR(train.stateAt(5, l->paths()).x, 0, 1e-9);
    EXPECT_NEAR(train.stateAt(5, l->paths()).y, 0, 1e-9);
}

}  // namespace
