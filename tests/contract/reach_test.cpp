// Whether a finger can reach everything it should, over the real artwork: for every screen and
// the states that matter (blocks closed and open, day and night, the clouds anywhere on their
// drift, the rides at rest), each thing that takes touches or drops must show a touchable area
// of at least a 64 x 64 px target where the stage's own hit test gives it the touch, no block
// may lie behind a character, a rider on each ride must stay in sight, and nothing a child
// moves may come to rest under the home or music button. Prints its figures per screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/registry.h"
#include "characters/Perso.h"
#include "props/Tresor.h"
#include "platform/audio.h"
#include "platform/net.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/system.h"

namespace {

constexpr double kStageW = 1024, kStageH = 768;
constexpr int kStep = 4;                    // px between sample points, both ways
constexpr double kCell = kStep * kStep;     // px² one sample stands for
constexpr double kMinTarget = 64.0 * 64.0;  // the smallest target a small finger hits

// Known faults still to mend, one entry per instance and reason (none now); the check still
// measures and prints them. Key: "screen state: path: reason".
const std::set<std::string> kExpectedFailures = {};

void each(plat::DisplayObject* o, const std::function<void(plat::DisplayObject*)>& fn) {
    fn(o);
    if (auto* c = dynamic_cast<plat::Clip*>(o))
        for (int i = 0; i < c->numChildren(); ++i) each(c->getChildAt(i), fn);
}

// Whether a touchable drawing of o lies at the stage point (a decoration that takes no
// touches, such as a ripple over a ball, is not part of what a finger can aim at).
bool drawnAt(const plat::DisplayObject* o, plat::Point p) {
    if (!o->visible() || !o->touchable) return false;
    auto* c = dynamic_cast<const plat::Clip*>(o);
    if (!c) return o->hitTestShape(p);
    for (int i = 0; i < c->numChildren(); ++i)
        if (drawnAt(c->getChildAt(i), p)) return true;
    return false;
}

bool inside(const plat::DisplayObject* outer, const plat::DisplayObject* o) {
    for (; o; o = o->parent())
        if (o == outer) return true;
    return false;
}

std::string relPath(const plat::DisplayObject* o, const plat::DisplayObject* screen) {
    std::string p;
    for (; o && o != screen; o = o->parent()) p = o->name + (p.empty() ? "" : "/" + p);
    return p;
}

bool takesTouches(const plat::DisplayObject* o) {
    using plat::EventType;
    for (EventType t : {EventType::TouchBegin, EventType::TouchEnd, EventType::TouchTap, EventType::MouseDown,
                        EventType::MouseUp, EventType::Click})
        if (o->hasListeners(t)) return true;
    return false;
}

// A ride (it has the boarding flag), a fruit, the sea, the chest's lid or body: what a drop
// looks for in the parent of the topmost object under the dropped thing.
bool takesDrops(const plat::DisplayObject* o) {
    return o->property("IsEmpty").has_value() || o->name == "Fruit" || o->name == "Sea" || o->name == "CoffreTop" ||
           o->name == "CoffreBase";
}

// The toy started headless on the real library, driven by touches at stage points.
class Toy {
public:
    Toy() {
        audio_ = std::make_shared<plat::RecordingAudio>();
        plat::setAudio(audio_);
        plat::setSystem(std::make_shared<plat::ScriptedSystem>());
        plat::setNetwork(std::make_shared<plat::ScriptedNetwork>());
        plat::rng().seed(1);
        plat::setAppFilesDir(ROMP_ASSETS_DIR);
        static bool registered = [] {
            romp::registerClasses(plat::classes());
            return true;
        }();
        (void)registered;
        rt_ = std::make_unique<plat::Runtime>(ROMP_ASSETS_DIR, "library.json");
        rt_->stage().waitForLoads = true;
        rt_->start();
    }
    ~Toy() {
        rt_.reset();
        plat::setNetwork(nullptr);
        plat::setSystem(nullptr);
        plat::setAudio(nullptr);
    }
    plat::Stage& stage() { return rt_->stage(); }
    plat::Clip* root() { return rt_->root(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            stage().frame();
            if (i % 100 == 0) audio_->clear();
        }
    }
    bool until(const std::function<bool()>& done, int max) {
        for (int i = 0; i < max; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    // A point where a touch reaches `o` (its drawn pixels nearest its middle), if any.
    std::optional<plat::Point> reachPoint(const plat::DisplayObject* o) {
        plat::Rect b = o->getBounds();
        plat::Point mid{b.x + b.w / 2, b.y + b.h / 2};
        std::optional<plat::Point> best;
        double bestD = 1e18;
        sample(o, [&](plat::Point p, bool, bool reached) {
            double d = (p.x - mid.x) * (p.x - mid.x) + (p.y - mid.y) * (p.y - mid.y);
            if (reached && d < bestD) bestD = d, best = p;
        });
        return best;
    }
    bool tap(const plat::DisplayObject* o) {
        auto p = reachPoint(o);
        if (!p) return false;
        stage().touchBegin(0, p->x, p->y);
        stage().touchEnd(0, p->x, p->y);
        return true;
    }
    // Calls fn(point, drawn, reached) for the sample points of o's bounds on the stage: drawn
    // when o's own pixels are there, reached when a touch there would reach o. With a partner
    // (the other half of one thing) the two count as one.
    void sample(const plat::DisplayObject* o, const std::function<void(plat::Point, bool, bool)>& fn,
                const plat::DisplayObject* partner = nullptr) {
        plat::Rect b = o->getBounds();
        if (partner) {
            plat::Rect c = partner->getBounds();
            double r = std::max(b.right(), c.right()), bt = std::max(b.bottom(), c.bottom());
            b.x = std::min(b.x, c.x), b.y = std::min(b.y, c.y);
            b.w = r - b.x, b.h = bt - b.y;
        }
        double x0 = std::max(0.0, b.x), y0 = std::max(0.0, b.y);
        double x1 = std::min(kStageW, b.right()), y1 = std::min(kStageH, b.bottom());
        for (double y = std::floor(y0 / kStep) * kStep + kStep / 2.0; y < y1; y += kStep)
            for (double x = std::floor(x0 / kStep) * kStep + kStep / 2.0; x < x1; x += kStep) {
                plat::Point p{x, y};
                if (!drawnAt(o, p) && !(partner && drawnAt(partner, p))) continue;
                plat::DisplayObject* t = stage().touchTargetAt(p);
                fn(p, true, inside(o, t) || (partner && inside(partner, t)));
            }
    }
    // Opens the screen with the scene label ("ACT1".."ACT4"), or stays on the title.
    plat::Clip* open(const std::string& label) {
        until([&] { return root()->currentLabel() == "Title"; }, 400);
        frames(20);
        if (label != "ACT0") {
            auto* sign = root()->find("ACT0/BT_" + label);
            EXPECT_TRUE(sign && tap(sign)) << "the sign of " << label;
            until([&] { return root()->currentLabel() == label; }, 120);
            auto* t = root()->clip("Transition");
            until([&] { return !t || !t->isPlaying(); }, 120);
        }
        frames(5);
        return root()->clip(label);
    }

private:
    std::shared_ptr<plat::RecordingAudio> audio_;
    std::unique_ptr<plat::Runtime> rt_;
};

struct Figure {
    std::string path;
    double drawn = 0, reached = 0;
    plat::Rect box;  // its bounds on the stage
    double byCharacter = 0;  // of a block: px² a character in front takes
    std::map<std::string, double> takenBy;  // px² of its drawn pixels each other thing takes
    // The thing that takes most of its drawn pixels, with its area.
    std::string thief() const {
        auto it = std::max_element(takenBy.begin(), takenBy.end(),
                                   [](auto& a, auto& b) { return a.second < b.second; });
        if (it == takenBy.end()) return "";
        char d[160];
        std::snprintf(d, sizeof d, "; %s takes %.0f px² of it", it->first.c_str(), it->second);
        return d;
    }
};

// Halves of one thing: a touch on either gives the same answer, so they count as one target.
const std::map<std::string, std::string> kHalves = {
    {"Bridge_1_Top", "Bridge_1_Down"}, {"Bridge_1_Down", "Bridge_1_Top"}, {"Bridge_2_Top", "Bridge_2_Down"},
    {"Bridge_2_Down", "Bridge_2_Top"}, {"Bridge_3_Top", "Bridge_3_Down"}, {"Bridge_3_Down", "Bridge_3_Top"},
    {"Arche", "Arche_Bottom"},         {"Arche_Bottom", "Arche"},
    // the rocket's body starts the same drag as its base (a touch on either carries the rocket)
    {"Rocket_Base", "Rocket"},         {"Rocket", "Rocket_Base"},
};

// The figures of one thing: its drawn pixels on the stage, where a touch reaches it, and who
// takes the rest.
Figure figureOf(Toy& toy, plat::Clip* screen, plat::DisplayObject* o) {
    Figure f;
    f.path = relPath(o, screen);
    f.box = o->getBounds();
    bool block = o->name.rfind("Block", 0) == 0;
    auto half = kHalves.find(o->name);
    plat::DisplayObject* other = half != kHalves.end() && o->parent() ? o->parent()->getChildByName(half->second) : nullptr;
    toy.sample(o, [&](plat::Point p, bool, bool reached) {
        f.drawn += kCell;
        if (reached) {
            f.reached += kCell;
            return;
        }
        plat::DisplayObject* t = toy.stage().touchTargetAt(p);
        f.takenBy[t ? relPath(t, screen) : "nothing"] += kCell;
        for (plat::DisplayObject* c = t; block && c; c = c->parent())
            if (dynamic_cast<romp::Perso*>(c)) {
                f.byCharacter += kCell;
                break;
            }
    }, other);
    return f;
}

// Everything on the screen that takes touches or drops, with its figures. The birds crossing
// the sky are let fly past first: they cover what they pass for a moment only.
std::vector<Figure> measure(Toy& toy, plat::Clip* screen) {
    if (auto* birds = screen->clip("Birds"))
        toy.until([&] { return birds->numChildren() == 0; }, 400);
    std::vector<plat::DisplayObject*> takers;
    each(screen, [&](plat::DisplayObject* o) {
        if (o == screen || !o->isShown() || !o->touchable) return;
        if (takesTouches(o) || takesDrops(o)) takers.push_back(o);
    });
    // The music button lives on the main timeline, over every screen.
    if (auto* music = toy.root()->getChildByName("Musique"); music && music->isShown()) takers.push_back(music);
    std::vector<Figure> out;
    for (auto* o : takers) {
        Figure f = figureOf(toy, screen, o);
        if (f.drawn > 0) out.push_back(f);  // nothing drawn on the stage yet (an empty flock) is nothing to reach
    }
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.path < b.path; });
    return out;
}

// Faults of one screen and state, each as "screen state: path: reason".
struct Report {
    std::vector<std::string> faults;
    void add(const std::string& key, const std::string& detail) { faults.push_back(key + "\t" + detail); }
};

void judge(const std::string& where, const std::vector<Figure>& figs, bool blocksClosed, Report& r) {
    double smallest = 1e18;
    std::string smallestPath;
    for (auto& f : figs) {
        bool block = f.path.rfind("Block", 0) == 0 || f.path.find("/Block") != std::string::npos;
        // Behind a closed block a prop is meant to be out of reach; only the block must be reached.
        if (f.reached < kMinTarget && !(blocksClosed && f.drawn > 0 && !block && f.reached == 0)) {
            char d[160];
            std::snprintf(d, sizeof d, "reached on %.0f px² of its %.0f drawn", f.reached, f.drawn);
            r.add(where + ": " + f.path + ": under the smallest target", d + f.thief());
        }
        // A character standing over a corner of a block is fine; over a fifth of it, taps meant
        // for the block pick the character up.
        if (f.byCharacter > f.drawn / 5) {
            char d[120];
            std::snprintf(d, sizeof d, "a character takes %.0f px² of it", f.byCharacter);
            r.add(where + ": " + f.path + ": a block behind a character", d);
        }
        if (f.reached > 0 && f.reached < smallest) smallest = f.reached, smallestPath = f.path;
    }
    std::printf("[reach] %s: %zu things take touches or drops; smallest reached area %.0f px² (%s)\n", where.c_str(),
                figs.size(), smallest, smallestPath.c_str());
    for (auto& f : figs)
        std::printf("[reach]   %-34s %7.0f of %7.0f px² drawn, in %.0f,%.0f %.0fx%.0f\n", f.path.c_str(), f.reached,
                    f.drawn, f.box.x, f.box.y, f.box.w, f.box.h);
}

// A character aboard each ride shows: its copy in the ride is not hidden by the scenery in
// front (two thirds of it at least stay in sight, or behind the ride's own front: a bush's leaves,
// a basket's side; a free character or a coin in front is moved away by a finger), the rabbit's copy
// standing for all five.
void judgeRiders(Toy& toy, plat::Clip* screen, const std::string& where, Report& r) {
    std::vector<plat::Clip*> rides;
    each(screen, [&](plat::DisplayObject* o) {
        auto* c = dynamic_cast<plat::Clip*>(o);
        if (c && c->isShown() && o->property("IsEmpty").has_value()) rides.push_back(c);
    });
    for (auto* ride : rides) {
        auto* copy = ride->getChildByName("Lapin");
        if (!copy || copy->visible()) continue;
        copy->setVisible(true);
        double drawn = 0, seen = 0;
        std::map<std::string, double> hiders;
        toy.sample(copy, [&](plat::Point p, bool, bool) {
            drawn += kCell;
            plat::DisplayObject* top = toy.stage().hitTest(p);
            bool movable = false;
            for (plat::DisplayObject* c = top; c && !movable; c = c->parent())
                movable = dynamic_cast<romp::Perso*>(c) || dynamic_cast<romp::Tresor_Money*>(c);
            if (inside(ride, top) || movable)
                seen += kCell;
            else
                hiders[top ? relPath(top->parent(), screen) : "nothing"] += kCell;
        });
        plat::Rect box = copy->getBounds();
        copy->setVisible(false);
        std::printf("[reach] %s: a rider of %s shows %.0f of %.0f px², in %.0f,%.0f %.0fx%.0f\n", where.c_str(),
                    relPath(ride, screen).c_str(), seen, drawn, box.x, box.y, box.w, box.h);
        if (drawn > 0 && seen < drawn * 2 / 3) {
            auto most = std::max_element(hiders.begin(), hiders.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; });
            char d[160];
            std::snprintf(d, sizeof d, "%.0f of its %.0f px² in sight; %s hides %.0f", seen, drawn,
                          most == hiders.end() ? "" : most->first.c_str(), most == hiders.end() ? 0 : most->second);
            r.add(where + ": " + relPath(ride, screen) + ": its rider hidden", d);
        }
    }
}

// Touches every block still closed until none is left (a block can stand behind another).
void openBlocks(Toy& toy, plat::Clip* screen) {
    for (int round = 0; round < 4; ++round) {
        std::vector<plat::DisplayObject*> closed;
        each(screen, [&](plat::DisplayObject* o) {
            if (o->name.rfind("Block", 0) == 0 && o->isShown() && takesTouches(o))
                closed.push_back(o);
        });
        if (closed.empty()) return;
        for (auto* b : closed) {
            toy.tap(b);
            toy.frames(2);
        }
        toy.frames(30);
    }
}

// Drags every movable thing of the screen onto the button and checks what rests under it.
void dropOnButton(Toy& toy, plat::Clip* screen, const std::string& where, plat::DisplayObject* button, Report& r) {
    plat::Rect bb = button->getBounds();
    plat::Point at{bb.x + bb.w / 2, bb.y + bb.h / 2};
    std::vector<std::string> paths;
    each(screen, [&](plat::DisplayObject* o) {
        if (o == screen || !o->isShown() || !takesTouches(o)) return;
        // What leaves the screen or opens something else is not a thing to move.
        if (o->name.rfind("BT_", 0) == 0 || o->name == "moreApps" || o->name.rfind("Block", 0) == 0) return;
        paths.push_back(relPath(o, screen));
    });
    std::set<const plat::DisplayObject*> tried;
    int moved = 0;
    for (auto& path : paths) {
        auto* o = screen->find(path);
        if (!o || !o->isShown()) continue;
        auto p = toy.reachPoint(o);
        if (!p) continue;
        toy.stage().touchBegin(7, p->x, p->y);
        plat::DisplayObject* d = toy.stage().draggedBy(7);
        if (!d || tried.count(d)) {
            toy.stage().touchEnd(7, p->x, p->y);
            toy.frames(1);
            continue;
        }
        tried.insert(d);
        ++moved;
        auto keep = d->weak_from_this().lock();
        // What follows the dragged thing (a plane's body, a balloon's basket) rests with it.
        // Held weakly: an effect or a bird may be gone by the end of the drag.
        std::vector<std::pair<std::weak_ptr<plat::DisplayObject>, plat::Point>> was;
        each(screen, [&](plat::DisplayObject* o) {
            if (o != d && o->isShown() && (takesTouches(o) || takesDrops(o)) && !inside(d, o))
                was.emplace_back(o->weak_from_this(), plat::Point{o->x(), o->y()});
        });
        for (int i = 1; i <= 8; ++i) {
            toy.frames(1);
            toy.stage().touchMove(7, p->x + (at.x - p->x) * i / 8, p->y + (at.y - p->y) * i / 8);
        }
        toy.stage().touchEnd(7, at.x, at.y);
        toy.frames(20);
        std::vector<plat::DisplayObject*> resting{d};
        for (auto& [weak, pos] : was) {
            auto o = weak.lock();
            if (o && o->isShown() && (o->x() != pos.x || o->y() != pos.y) && !dynamic_cast<romp::Perso*>(o.get()))
                resting.push_back(o.get());
        }
        for (auto* o : resting) {
            double under = 0;
            toy.sample(o, [&](plat::Point q, bool, bool) {
                if (inside(button, toy.stage().touchTargetAt(q))) under += kCell;
            });
            std::printf("[reach] %s: %s dropped on %s: %.0f px² of %s under the button\n", where.c_str(),
                        relPath(d, screen).c_str(), button->name.c_str(), under, relPath(o, screen).c_str());
            if (under > 0) {
                char detail[80];
                std::snprintf(detail, sizeof detail, "%.0f px² of it rests under the button", under);
                r.add(where + ": " + relPath(o, screen) + ": rests under " + button->name, detail);
            }
        }
    }
    EXPECT_GT(moved, 0) << where << ": nothing on the screen could be moved";
}

// Fails on every fault not listed; a listed one that no longer fails is named, to be removed.
void expectOnlyKnown(const std::string& screen, const Report& r) {
    std::set<std::string> seen;
    for (auto& line : r.faults) {
        std::string key = line.substr(0, line.find('\t'));
        seen.insert(key);
        if (kExpectedFailures.count(key))
            std::printf("[reach] expected failure: %s\n", line.c_str());
        else
            ADD_FAILURE() << line;
    }
    for (auto& k : kExpectedFailures)
        if (k.rfind(screen, 0) == 0 && !seen.count(k))
            std::printf("[reach] no longer fails, remove its entry: %s\n", k.c_str());
}

// The clouds drift out of step, each from a random frame: every one of them must be within
// reach wherever on its drift each of them is.
void judgeClouds(Toy& toy, plat::Clip* screen, const std::string& where, Report& r) {
    std::vector<plat::Clip*> drifts;
    for (const char* c : {"Cloud1", "Cloud2", "Cloud3"})
        if (auto* d = dynamic_cast<plat::Clip*>(screen->find(std::string(c) + "/Cloud"))) drifts.push_back(d);
    if (drifts.empty()) return;
    constexpr int kPhases = 6;
    // A cloud half off the stage is judged when it has come in: among the places where
    // it is seen whole (as much of it drawn as anywhere), the worst.
    std::map<std::string, Figure> worst;
    std::map<std::string, double> whole;
    std::vector<int> at(drifts.size(), 0);
    for (;;) {
        for (size_t i = 0; i < drifts.size(); ++i)
            drifts[i]->gotoAndStop(1 + at[i] * (drifts[i]->totalFrames() - 1) / kPhases);
        for (auto* d : drifts) {
            Figure f = figureOf(toy, screen, d->getChildByName("Anim"));
            double& w = whole[f.path];
            if (f.drawn > w * 1.02) worst.erase(f.path);  // seen more whole than before
            w = std::max(w, f.drawn);
            if (f.drawn < w * 0.98) continue;
            auto it = worst.find(f.path);
            if (it == worst.end() || f.reached < it->second.reached) worst[f.path] = f;
        }
        size_t k = 0;
        while (k < at.size() && ++at[k] == kPhases) at[k++] = 0;
        if (k == at.size()) break;
    }
    for (auto* d : drifts) d->play();
    std::vector<Figure> figs;
    for (auto& [path, f] : worst) figs.push_back(f);
    judge(where, figs, false, r);
}

struct Screen {
    std::string label;   // the screen's clip on the main timeline
    std::string name;    // as the figures and expected failures name it
    bool blocks;         // whether it has reveal blocks
};

void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }

const Screen kScreens[] = {
    {"ACT0", "title", false}, {"ACT1", "park", true}, {"ACT2", "beach", true},
    {"ACT3", "town", true},   {"ACT4", "countryside", true},
};

class Reach : public ::testing::TestWithParam<Screen> {};

TEST_P(Reach, EverythingThatTakesATouchOrADropIsWithinAFingersReach) {
    const Screen& s = GetParam();
    Report r;
    {
        Toy toy;
        plat::Clip* screen = toy.open(s.label);
        ASSERT_NE(screen, nullptr) << s.label;
        judge(s.name + (s.blocks ? " blocks closed" : ""), measure(toy, screen), s.blocks, r);
        if (s.blocks) {
            openBlocks(toy, screen);
            toy.frames(150);  // the rides revealed end their runs and rest
            judge(s.name + " blocks open", measure(toy, screen), false, r);
            judgeRiders(toy, screen, s.name + " blocks open", r);
        }
        judgeClouds(toy, screen, s.name + " clouds anywhere on their drift", r);
        if (s.label == "ACT3") {
            auto* moon = screen->find("Lune");
            ASSERT_TRUE(moon && toy.tap(moon));
            toy.until([&] {
                plat::Value night = screen->field("isNight");
                auto* b = std::get_if<bool>(&night);
                return b && *b;
            }, 200);
            toy.frames(90);
            judge(s.name + " night", measure(toy, screen), false, r);
        }
    }
    // Each corner button in a visit of its own: what was moved onto one does not hide the other.
    for (const char* which : {"home", "music"}) {
        Toy toy;
        plat::Clip* screen = toy.open(s.label);
        ASSERT_NE(screen, nullptr);
        if (s.blocks) openBlocks(toy, screen);
        toy.frames(60);
        plat::DisplayObject* button =
            std::string(which) == "home" ? screen->getChildByName("BT_Home") : toy.root()->getChildByName("Musique");
        if (!button) continue;  // the title has no way home
        dropOnButton(toy, screen, s.name, button, r);
    }
    expectOnlyKnown(s.name, r);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, Reach, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return info.param.name; });

}  // namespace
