// The stage's frame order, timers on the simulated clock, the random source, the recording
// audio back end, the scripted system and network, lifetimes of what outlives a clip, and the
// names of files inside a folder.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/net.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "support.h"

using plat::Clip;
using plat::Timer;
using test::log;

namespace {

using StageTest = test::StageTest;

// Drives a stage frame by frame and compares what ran, in which order, with an expected list. The
// stage, its simulated clock and the shared log are made afresh by the fixture for each stage
// test, and handlers write to the log or to counters in small clips. Posted work and network
// answers wait until the stage delivers them, so the tests look once before the frame and once
// after it. The plain tests at the end of each group need no stage and check random draws,
// recorded sounds and file names by value.
const char* kTwoFrames = R"({"format":"romp-library/1","symbols":{"Two":{"frames":2}}})";

TEST_F(StageTest, OneFrameStepsClipsThenTicksThenTimersThenCompletions) {
    auto c = test::lib(kTwoFrames)->create("Two");
    stage->addChild(c);
    c->addFrameScript(2, [] { log().push_back("frame action"); });
    stage->addTick([&] { log().push_back("tick 1 sees frame " + std::to_string(c->currentFrame())); });
    stage->addTick([] { log().push_back("tick 2"); });
    // The delay is exactly one frame at 30 frames a second, so the timer falls due in the single
    // frame stepped below. One repeat makes its completion follow in that same frame.
    auto t = Timer::create(1000.0 / 30, 1);
    t->onTimer([] { log().push_back("timer"); });
    t->onComplete([] { log().push_back("timer complete"); });
    t->start();
    // Work finished in the background is handed over between frames, not at once.
    stage->post([] { log().push_back("completion"); });
    // Nothing has run yet: adding a tick, starting a timer and posting work only register them.
    EXPECT_TRUE(log().empty());
    stage->frame();
    EXPECT_EQ(log(), (std::vector<std::string>{"frame action", "tick 1 sees frame 2", "tick 2", "timer",
                                               "timer complete", "completion"}));
}

struct Ticker : Clip {
    int n = 0;
    void Update() { ++n; }
    void Other() { n += 100; }
};

TEST_F(StageTest, TicksAreKeyedHeldWeaklyAndMayBeRemovedWhileTicking) {
    auto a = std::make_shared<Ticker>();
    stage->addTick(a.get(), &Ticker::Update);
    // The same object and method again: the pair is the key, so this adds nothing and one frame
    // raises n to 1, not 2.
    stage->addTick(a.get(), &Ticker::Update);
    EXPECT_TRUE(stage->hasTick(a.get(), &Ticker::Update));
    EXPECT_FALSE(stage->hasTick(a.get(), &Ticker::Other));
    stage->frame();
    EXPECT_EQ(a->n, 1);
    // A tick that removes a later one in the same frame: the later one does not run.
    auto b = std::make_shared<Ticker>();
    // Added before b's own tick, so it runs first. It stays registered and asks for b.get() in
    // later frames too, which is why b must live until the last frame of the test.
    stage->addTick([&] { stage->removeTick(b.get(), &Ticker::Update); });
    stage->addTick(b.get(), &Ticker::Update);
    stage->frame();
    EXPECT_EQ(b->n, 0);
    // A destroyed owner's tick is skipped.
    a.reset();
    // The tick of a was not removed, so the stage still has to find out by itself that its owner
    // is gone.
    stage->frame();
    stage->removeTick(b.get(), &Ticker::Other);  // never added: harmless
}

struct Shell : Clip {
    int backs = 0, deactivations = 0;
    void OnKey(plat::KeyEvent& e) {
        // The key is tested first, so other keys do not raise the count. Just the first Back is
        // cancelled; the second goes through to the stage's default answer.
        if (e.key == plat::KeyEvent::Back && ++backs == 1) e.preventDefault();
    }
    void OnDeactivate() { ++deactivations; }
};

TEST_F(StageTest, TheBackKeyCanBeCancelledAndDeactivationIsAnnounced) {
    auto shell = std::make_shared<Shell>();
    stage->addKeyListener(shell.get(), &Shell::OnKey);
    stage->addDeactivateListener(shell.get(), &Shell::OnDeactivate);
    // keyDown() returns true when a handler called preventDefault(), and false when the key was
    // left alone or nobody listens.
    EXPECT_TRUE(stage->keyDown(plat::KeyEvent::Back)) << "first Back: cancelled by the handler";
    EXPECT_FALSE(stage->keyDown(plat::KeyEvent::Back));
    EXPECT_FALSE(stage->keyDown(plat::KeyEvent::Other, 65));
    stage->deactivate();
    EXPECT_EQ(shell->backs, 2);
    EXPECT_EQ(shell->deactivations, 1);
    stage->removeKeyListener(shell.get(), &Shell::OnKey);
    EXPECT_FALSE(stage->keyDown(plat::KeyEvent::Back));
    EXPECT_EQ(shell->backs, 2);
}

TEST_F(StageTest, ARealClockDrivesTimersWhenSet) {
    int64_t now = 0;
    stage->setClock([&] { return now; });
    auto t = Timer::create(1000, 1);
    int fired = 0;
    t->onTimer([&] { ++fired; });
    t->start();
    // On the simulated clock 100 frames are about 3.3 s, more than enough for a timer of 1 s. That
    // it stays silent shows the clock set above has replaced it.
    frames(100);
    EXPECT_EQ(fired, 0) << "frames alone do not move a real clock";
    // The clock counts in microseconds, so this is 1000 ms, exactly the timer's delay.
    now = 1'000'000;
    stage->frame();
    EXPECT_EQ(fired, 1);
}

// ---------------------------------------------------------------- timers

struct TimerTest : test::StageTest {
    std::shared_ptr<Timer> timer(double ms, int repeats, const std::string& tag) {
        auto t = Timer::create(ms, repeats);
        // The handler captures a raw pointer: a shared one would make the timer own itself through
        // its handler, and it would never be freed. The count has already gone up when the handler
        // runs, so the first line logged is "t 1".
        t->onTimer([t = t.get(), tag] { log().push_back(tag + " " + std::to_string(t->currentCount())); });
        t->onComplete([tag] { log().push_back(tag + " done"); });
        return t;
    }
    // Frames until `when` seconds have passed on the simulated clock (30 frames a second).
    void seconds(double when) { frames(int(when * 30 + 0.5)); }
};

TEST_F(TimerTest, AOneSecondTimerWithRepeatsFiresEachSecondThenCompletes) {
    auto t = timer(1000, 3, "t");
    t->start();
    // 29 frames are about 967 ms, one frame short of the delay; the thirtieth reaches 1000 ms.
    frames(29);
    EXPECT_TRUE(log().empty());
    stage->frame();
    EXPECT_EQ(log(), (std::vector<std::string>{"t 1"}));
    seconds(2);
    EXPECT_EQ(log(), (std::vector<std::string>{"t 1", "t 2", "t 3", "t done"}));
    EXPECT_FALSE(t->running());
    seconds(5);
    EXPECT_EQ(log().size(), 4u);
}

TEST_F(TimerTest, StopStartAndReset) {
    struct Case {
        const char* what;
        // Applied halfway between the first and second firing. After stop and start the next
        // firings come at 2.5 s and 3.5 s, not at 2 s and 3 s. After reset and start they come at
        // the same times but count from 1 again, so the third would fall at 4.5 s, past the end of
        // the case.
        std::function<void(Timer&)> at1500ms;
        std::vector<std::string> by4s;
    };
    for (auto& k : std::vector<Case>{
             {"runs on", [](Timer&) {}, {"t 1", "t 2", "t 3", "t done"}},
             {"stop", [](Timer& t) { t.stop(); }, {"t 1"}},
             // Started again, it waits a whole delay and keeps its count.
             {"stop and start", [](Timer& t) { t.stop(), t.start(); }, {"t 1", "t 2", "t 3", "t done"}},
             {"reset", [](Timer& t) { t.reset(); }, {"t 1"}},
             {"reset and start", [](Timer& t) { t.reset(), t.start(); }, {"t 1", "t 1", "t 2"}},
         }) {
        SCOPED_TRACE(k.what);
        log().clear();
        auto t = timer(1000, 3, "t");
        t->start();
        seconds(1.5);
        k.at1500ms(*t);
        seconds(2.5);
        EXPECT_EQ(log(), k.by4s);
        // The clock holds a running timer even after t goes out of scope, so one left running
        // would write into the log of a following case.
        t->stop();
    }
}

TEST_F(TimerTest, TimersDueInTheSameFrameFireInTheOrderTheyFellDue) {
    // A slow frame (the real clock jumped): each firing in time order, ties by start order.
    auto slow = timer(1000, 2, "slow");
    // A repeat count of 0 means no end: this one fires until it is stopped and never logs "fast
    // done".
    auto fast = timer(400, 0, "fast");
    auto tie = timer(1000, 1, "tie");
    slow->start(), fast->start(), tie->start();
    // The clock jumps to 2.1 s in one go. The fast timer fell due at 400, 800, 1200, 1600 and 2000
    // ms, the slow one at 1000 and 2000, the tie at 1000. At 2000 ms "slow 2" precedes "fast 5"
    // because slow was started first, and "slow done" follows its last firing directly, before the
    // other timer due at that moment.
    stage->timers().setNowUs(2'100'000);
    stage->timers().deliver();
    EXPECT_EQ(log(), (std::vector<std::string>{"fast 1", "fast 2", "slow 1", "tie 1", "tie done", "fast 3",
                                               "fast 4", "slow 2", "slow done", "fast 5"}));
}

TEST_F(TimerTest, ATimerMayRestartItselfFromItsCompletion) {
    auto t = Timer::create(1000, 1);
    int completions = 0;
    t->onComplete([&, p = t.get()] {
        // Completions come at 1, 2 and 3 s. The first two start the timer again, with reset()
        // clearing the used-up repeat count; the third leaves it stopped, so the 5 s below would
        // show a fourth if there were one.
        if (++completions < 3) p->reset(), p->start();
    });
    t->start();
    seconds(5);
    EXPECT_EQ(completions, 3);
    EXPECT_FALSE(t->running());
}

struct Prop : Clip {
    int done = 0;
    void Timer_Complete() { ++done; }
};

TEST_F(TimerTest, ATimerOutlivingItsClipCompletesHarmlessly) {
    auto prop = std::make_shared<Prop>();
    auto t = Timer::create(1000, 1);
    // Registered with its owner, so the timer can tell that the clip has gone. A lambda holding a
    // bare pointer to the clip would have no such check.
    t->onComplete(prop.get(), &Prop::Timer_Complete);
    t->start();
    std::weak_ptr<Timer> weak = t;
    // This is the smart pointer's reset(), which gives up the test's hold, not Timer::reset(),
    // which would stop the timer.
    t.reset();  // the running timer is held by the clock
    EXPECT_FALSE(weak.expired());
    prop.reset();  // the scene was left: the prop is gone, its timer is not cancelled
    seconds(2);
    EXPECT_TRUE(weak.expired()) << "a completed timer nobody holds is freed";
}

TEST_F(TimerTest, ATimerOutlivingItsStageIsStoppedSafely) {
    auto t = timer(1000, 0, "t");
    t->start();
    // Gives up the fixture's hold on the stage while the timer is still running. TearDown()
    // repeats this and the next line, which does no harm on null pointers.
    stage.reset();
    plat::Stage::setCurrent(nullptr);
    EXPECT_FALSE(t->running());
    t->stop();
    t->reset();
}

// ---------------------------------------------------------------- chance

TEST(RandomTest, QueuedValuesComeFirstThenTheSeededSequence) {
    plat::Random r(42);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) first.push_back(r.next());
    for (double v : first) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1);
    }
    // Seeding again restarts the sequence recorded in first. The two queued values go ahead of it
    // without using up any of it, so the third draw is first[0].
    r.seed(42);
    r.queue(0.25);
    r.queue(0.999);
    EXPECT_EQ(r.next(), 0.25);
    EXPECT_EQ(r.next(), 0.999);
    EXPECT_EQ(r.next(), first[0]);
    EXPECT_EQ(r.next(), first[1]);
}

TEST(RandomTest, AnIntegerFromAToBInclusive) {
    struct Case {
        int a, b;
        double draw;
        int expected;
    };
    // Each expected value is a plus the whole part of draw * (b - a + 1). For 1 to 6 at 0.5 that
    // is 1 + 3 = 4; for -2 to 2 at 0.2 it is -2 + 1 = -1. A draw close to 1 gives b, never b + 1.
    for (Case k : {Case{1, 6, 0.0, 1}, Case{1, 6, 0.999999, 6}, Case{1, 6, 0.5, 4}, Case{-2, 2, 0.2, -1},
                   Case{3, 3, 0.7, 3}, Case{0, 9, 0.3, 3}}) {
        plat::rng().queue(k.draw);
        EXPECT_EQ(plat::randomInt(k.a, k.b), k.expected) << k.a << ".." << k.b << " at " << k.draw;
    }
    plat::rng().seed(7);
    std::vector<int> seen(6, 0);
    for (int i = 0; i < 6000; ++i) ++seen[size_t(plat::randomInt(1, 6) - 1)];
    // An even spread would be 1000 of each number. The fixed seed makes the counts the same on
    // every run.
    for (int n : seen) EXPECT_GT(n, 800);
}

// ---------------------------------------------------------------- sound, system, network

TEST(AudioTest, TheRecorderLogsEveryPlayAndStopAllInOrder) {
    plat::RecordingAudio a;
    auto ids = a.openAll({"son/a.mp3", "son/b.mp3"});
    int ch1 = a.play(ids[0]);
    int ch2 = a.play(ids[0], 2);
    a.stopAll();
    a.play(ids[1]);
    EXPECT_NE(ch1, ch2) << "each play on its own channel";
    // An unknown id returns -1 and leaves no entry: the log below still holds three plays and one
    // stopAll.
    EXPECT_EQ(a.play(-1), -1);
    ASSERT_EQ(a.log().size(), 4u);
    EXPECT_EQ(a.log()[0].path, "son/a.mp3");
    EXPECT_EQ(a.log()[1].loops, 2);
    EXPECT_TRUE(a.log()[2].stopAll);
    EXPECT_EQ(a.log()[3].path, "son/b.mp3");
    // With file checks, a missing file stays silent.
    plat::RecordingAudio checked;
    // The second argument turns the file check on. It does not ask for a sound file, so the
    // picture in the next line gets a valid id.
    checked.setRoot(test::kDemoDir, true);
    auto ids2 = checked.openAll({"pictures/ball.svg", "son/none.mp3"});
    EXPECT_GE(ids2[0], 0);
    EXPECT_EQ(ids2[1], -1);
}

TEST_F(StageTest, ScriptedSystemAndNetworkAnswerBetweenFrames) {
    auto sys = std::make_shared<plat::ScriptedSystem>();
    sys->lang = "fr";
    plat::setSystem(sys);
    EXPECT_EQ(plat::sys().language(), "fr");
    plat::sys().openURL("https://example.invalid/apps");
    plat::sys().exitApplication();
    EXPECT_TRUE(sys->exited);
    EXPECT_EQ(sys->opened, std::vector<std::string>{"https://example.invalid/apps"});
    // TearDown() does not put the system or the network back, so the test does it itself, or later
    // tests would get the scripted ones.
    plat::setSystem(nullptr);

    auto netw = std::make_shared<plat::ScriptedNetwork>();
    plat::setNetwork(netw);
    std::vector<plat::HttpStatus> answers;
    for (auto m : {plat::ScriptedNetwork::Online, plat::ScriptedNetwork::Offline, plat::ScriptedNetwork::Fail}) {
        // The mode counts at the time of the request: all three answers arrive after it was last
        // set to Fail, yet the first two still say Online and Offline.
        netw->mode = m;
        plat::net().request("http://probe.invalid/", [&](plat::HttpStatus s) { answers.push_back(s); });
    }
    EXPECT_TRUE(answers.empty());
    stage->frame();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[0].answered && answers[0].redirected);
    // Offline still counts as answered, just without a redirect. Only Fail gives no answer at all,
    // so callers must look at both fields.
    EXPECT_TRUE(answers[1].answered && !answers[1].redirected);
    EXPECT_FALSE(answers[2].answered);
    plat::setNetwork(nullptr);
}

// ---------------------------------------------------------------- lifetimes

struct Listener : Clip {
    int calls = 0;
    void OnTouch(plat::TouchEvent&) { ++calls; }
    void Update() { ++calls; }
};

TEST_F(StageTest, HandlersOfDestroyedObjectsAreSkipped) {
    // Registered on another object, held weakly: the owner goes, the handler stays harmless.
    auto owner = std::make_shared<Listener>();
    auto target = std::make_shared<Clip>();
    stage->addChild(target);
    target->addEventListener(plat::EventType::TouchBegin, owner.get(), &Listener::OnTouch);
    plat::TouchEvent e;
    e.type = plat::EventType::TouchBegin;
    target->dispatch(e);
    EXPECT_EQ(owner->calls, 1);
    owner.reset();
    target->dispatch(e);
    stage->touchBegin(1, 0, 0);
    // A queued completion guarded by its clip is dropped once the clip is gone.
    auto clip = std::make_shared<Listener>();
    // The bare pointer in the lambda is sound because guarded() skips the call once the clip is
    // gone. Capturing a shared pointer instead would keep the clip alive and defeat the guard.
    stage->post(plat::guarded(clip.get(), [c = clip.get()] { ++c->calls; }));
    stage->post(plat::guarded(clip.get(), [c = clip.get()] { ++c->calls; }));
    stage->deliverCompletions();
    EXPECT_EQ(clip->calls, 2);
    stage->post(plat::guarded(clip.get(), [c = clip.get()] { ++c->calls; }));
    // The work is still queued when its clip dies. There is no count left to compare: the frame
    // must simply pass without calling it.
    clip.reset();
    stage->frame();
}

TEST_F(StageTest, AClipRemovedByItsOwnActionDuringTheStepIsKeptAliveUntilItReturns) {
    auto l = test::lib(R"({"format":"romp-library/1","symbols":{"S":{"layers":[
      {"instance":"K","symbol":"K"}]},"K":{"frames":2}}})");
    Clip* s = place(l, "S");
    Clip* k = s->clip("K");
    std::weak_ptr<plat::DisplayObject> k_alive = k->weak_from_this();
    k->addFrameScript(2, [s, k] {
        // This drops the parent's hold on k while k's own action is running, so the step itself
        // must hold the clip until the action returns. The weak pointer, empty after the frame,
        // shows that the hold ends there.
        s->removeChild(k);
        // Still safe to touch itself here.
        k->stop();
        k->name = "gone";
    });
    stage->frame();
    EXPECT_EQ(k_alive.lock(), nullptr);
    EXPECT_EQ(s->numChildren(), 0);
}

// A name inside the folder is joined to it as it is, or normalised; one that leaves the folder,
// or is absolute or empty, is refused.
TEST(FilesTest, ANameInsideTheFolderIsJoinedAndOneThatLeavesItIsRefused) {
    const std::optional<std::string> refused;
    // Names are judged by whole path parts: "..a" is an ordinary folder name although it begins
    // with two dots. Going up is allowed while it stays inside, as in pictures/x/../a.svg;
    // pictures/../../a.svg goes up one step more than it went down.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"pictures/a.svg", "/lib/pictures/a.svg"},
        {"a.png", "/lib/a.png"},
        {"pictures/./a.svg", "/lib/pictures/a.svg"},
        {"pictures//a.svg", "/lib/pictures/a.svg"},
        {"pictures/x/../a.svg", "/lib/pictures/a.svg"},
        {"..a/b", "/lib/..a/b"},
        {"../a.svg", refused},
        {"pictures/../../a.svg", refused},
        {"/etc/passwd", refused},
        {"", refused},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(plat::insideFolder("/lib/", name), want) << name;
}

}  // namespace
