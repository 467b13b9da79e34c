// romp-mash: random multi-touch input over every screen of the whole toy, headless, on the
// simulated clock. Several fingers at once, one finger resting while others tap and drag,
// the Back key, deactivation (often with fingers down); the toy is started again whenever it
// leaves. Now and then a lift is lost, as touch screens lose them: the toy hears no lift, and
// the same finger's id later begins a new touch, or the toy is deactivated. Each time every
// finger is up (a finger whose lift was lost may keep what it drags) and after each
// deactivation, nothing may still be dragged and no character may be left "Draging".
//
//     romp-mash [--seed N] [--minutes M | --hours H] [--gate STORE:NET]
//
// --gate android|amazon|vtech:online|offline mashes the title's way to the catalogue too: the
// fingers aim at the more-apps button or the banner and at the parental gate's buttons, and the
// browser or web view opening for them is a fault; every two simulated minutes a parent (every
// finger up) opens the gate, works out the question and holds the right answer, and must get
// the catalogue on that first try.
//
// The environment variable ROMP_MASH_HOURS, when set, gives the simulated duration instead
// (for a long run on demand). Exit status 0 when every check held, 1 at the first fault.
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/MainTimeline.h"
#include "app/ParentalGate.h"
#include "app/RefsANDROID.h"
#include "app/registry.h"
#include "characters/Perso.h"
#include "platform/audio.h"
#include "platform/net.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/system.h"

namespace {

constexpr int kFingers = 5;
constexpr double kW = 1024, kH = 768;

void each(plat::DisplayObject* o, const std::function<void(plat::DisplayObject*)>& fn) {
    fn(o);
    if (auto* c = dynamic_cast<plat::Clip*>(o))
        for (int i = 0; i < c->numChildren(); ++i) each(c->getChildAt(i), fn);
}

// The value of a gate question such as "3 × (4 + 2) ?", worked out as a parent would.
struct Sum {
    std::string s;
    size_t i = 0;
    void blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '?')) ++i;
    }
    bool eat(const std::string& op) {
        blanks();
        if (s.compare(i, op.size(), op) != 0) return false;
        i += op.size();
        return true;
    }
    double atom() {
        if (eat("(")) {
            double v = sum();
            eat(")");
            return v;
        }
        blanks();
        size_t used = 0;
        double v = std::stod(s.substr(i), &used);
        i += used;
        return v;
    }
    double product() {
        double v = atom();
        for (;;) {
            if (eat("×"))
                v *= atom();
            else if (eat("÷"))
                v /= atom();
            else
                return v;
        }
    }
    double sum() {
        double v = product();
        for (;;) {
            if (eat("+"))
                v += product();
            else if (eat("-"))
                v -= product();
            else
                return v;
        }
    }
};

struct GateMode {
    bool on = false;
    std::string store = "android";
    bool online = false;
};

class Mash {
public:
    Mash(uint64_t seed, long frames, GateMode gate = {}) : rnd_(seed), frames_(frames), gate_(gate) {
        audio_ = std::make_shared<plat::RecordingAudio>();
        audio_->setRoot(ROMP_ASSETS_DIR, true);
        plat::setAudio(audio_);
        system_ = std::make_shared<plat::ScriptedSystem>();
        system_->onExit = [this] { left_ = true; };
        plat::setSystem(system_);
        network_ = std::make_shared<plat::ScriptedNetwork>();
        network_->mode = gate_.online ? plat::ScriptedNetwork::Online : plat::ScriptedNetwork::Offline;
        plat::setNetwork(network_);
        if (gate_.on) {
            romp::RefsANDROID flags;
            flags.isANDROID = gate_.store == "android";
            flags.isAMAZON = gate_.store == "amazon";
            flags.isVTECH = gate_.store == "vtech";
            romp::setStoreFlags(flags);
        }
        plat::rng().seed(seed);
        plat::setAppFilesDir(ROMP_ASSETS_DIR);
    }
    ~Mash() {
        runtime_.reset();
        plat::setSystem(nullptr);
        plat::setNetwork(nullptr);
        plat::setAudio(nullptr);
    }

    int run() {
        start();
        for (long f = 0; f < frames_; ++f) {
            frame_ = f + 1;
            act();
            if (!fault_.empty()) break;
            stage().frame();
            if (runtime_->root()) ++screens_[runtime_->root()->currentLabel()];
            if (left_) {
                ++restarts_;
                start();
            }
            if (f % 3000 == 0) audio_->clear();
            if (gate_.on) gateChecks(f);
            if (!fault_.empty()) break;
        }
        if (fault_.empty()) liftAll();
        std::printf("romp-mash: %ld frames (%.2f simulated hours), %ld touches, %ld drags, %ld Back presses, "
                    "%ld restarts, %ld checks with every finger up or after a deactivation\n",
                    frame_, double(frame_) / 30 / 3600, touches_, drags_, backs_, restarts_, checks_);
        std::printf("romp-mash: %ld lost lifts, %ld ids begun again after a lost lift, %ld deactivations (%ld with "
                    "fingers down, %ld fingers), %ld lifts after a deactivation\n",
                    lostLifts_, reused_, deactivations_, deactivationsWithFingers_, fingersAtDeactivation_,
                    lateLifts_);
        std::printf("romp-mash: frames per screen:");
        for (auto& [label, n] : screens_) std::printf(" %s %ld", label.empty() ? "(logo)" : label.c_str(), n);
        std::printf("\n");
        if (gate_.on)
            std::printf("romp-mash: gate (%s, %s): %ld openings by the fingers, %ld wrong answers held by them, %ld "
                        "catalogue openings by them, parents through on the first try %ld of %ld\n",
                        gate_.store.c_str(), gate_.online ? "online" : "offline", gateOpenings_, heldWrong_,
                        childCatalogues_, parentsThrough_, parents_);
        if (!fault_.empty()) {
            std::printf("romp-mash: FAULT at frame %ld: %s\n", frame_, fault_.c_str());
            return 1;
        }
        return 0;
    }

private:
    plat::Stage& stage() { return runtime_->stage(); }

    void start() {
        left_ = false;
        down_.clear();
        lost_.clear();
        runtime_.reset();
        runtime_ = std::make_unique<plat::Runtime>(ROMP_ASSETS_DIR, "library.json");
        // The banner the site would send: the library's sample.
        if (runtime_->library()) network_->picture = runtime_->library()->picture("banner_sample");
        runtime_->start();
    }

    double uniform() { return std::uniform_real_distribution<double>(0, 1)(rnd_); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd_); }
    bool chance(double p) { return uniform() < p; }

    // A point worth touching: mostly on a named thing a child would aim at, else anywhere.
    plat::Point target() {
        if (gate_.on && chance(0.4)) {
            std::vector<plat::Point> aims;
            for (const char* path : {"root/moreApps", "root/imageLoader", "root/Pcontrol/opt1", "root/Pcontrol/opt2",
                                     "root/Pcontrol/opt3", "root/Pcontrol/questionTxt"}) {
                plat::DisplayObject* o = stage().find(path);
                if (!o || !o->isShown()) continue;
                plat::Rect b = o->getBounds();
                if (b.w > 0) aims.push_back({b.x + b.w * uniform(), b.y + b.h * uniform()});
            }
            if (!aims.empty()) return aims[size_t(pick(int(aims.size())))];
        }
        if (chance(0.6)) {
            std::vector<plat::Point> aims;
            each(&stage(), [&](plat::DisplayObject* o) {
                bool person = dynamic_cast<romp::Perso*>(o) != nullptr || o->name == "Balle" ||
                              o->name == "Montgolfiere_Balloon";
                bool button = o->name.rfind("BT_", 0) == 0 || o->name == "Musique" || o->name.rfind("AC", 0) == 0;
                // Mashing the gate, the fingers stay on the title more: the signs are not aimed at.
                if (gate_.on && o->name.rfind("BT_ACT", 0) == 0) button = false;
                if ((person || button || o->name.rfind("Block", 0) == 0) && o->isShown()) {
                    plat::Rect b = o->getBounds();
                    if (b.w > 0) aims.push_back({b.x + b.w * uniform(), b.y + b.h * uniform()});
                }
            });
            if (!aims.empty()) return aims[size_t(pick(int(aims.size())))];
        }
        // A little beyond the edges too: fingers slide off the screen.
        return {uniform() * (kW + 80) - 40, uniform() * (kH + 80) - 40};
    }

    void act() {
        // Finger 0 sometimes rests a long while, the others tap and drag over it.
        for (int id = 0; id < kFingers; ++id) {
            auto it = down_.find(id);
            if (it == down_.end()) {
                if (chance(id == 0 ? 0.01 : 0.06)) {
                    plat::Point p = target();
                    down_[id] = {p, id == 0 ? 30 + pick(600) : pick(40)};
                    ++touches_;
                    auto stale = lost_.find(id);
                    std::weak_ptr<plat::DisplayObject> held;
                    if (stale != lost_.end()) {
                        ++reused_;
                        held = stale->second;
                        lost_.erase(stale);
                    }
                    stage().touchBegin(id, p.x, p.y);
                    if (stage().draggedBy(id)) ++drags_;
                    if (auto o = held.lock()) checkLetGo(o.get(), id);
                }
            } else if (--it->second.life <= 0) {
                Finger f = it->second;
                down_.erase(it);
                if (f.endedByToy) ++lateLifts_;
                if (chance(0.03)) {
                    // Its lift is lost: the toy still thinks it down, holding what it drags.
                    ++lostLifts_;
                    if (!f.endedByToy) lost_[id] = draggedWeak(id);
                } else {
                    stage().touchEnd(id, f.at.x, f.at.y);
                }
            } else if (id != 0 && chance(0.7)) {
                plat::Point& p = it->second.at;
                p = chance(0.1) ? target() : plat::Point{p.x + uniform() * 80 - 40, p.y + uniform() * 80 - 40};
                stage().touchMove(id, p.x, p.y);
            }
            if (left_) return;
        }
        if (chance(0.0008)) {
            ++backs_;
            stage().keyDown(plat::KeyEvent::Back);
        }
        // Deactivation now and then, more often with several fingers down.
        if (chance(0.0005) || (down_.size() + lost_.size() >= 2 && chance(0.001))) deactivate();
        // Now and then every finger is lifted at once, and the checks run.
        if (chance(0.004)) liftAll();
    }

    void liftAll() {
        for (auto it = down_.begin(); it != down_.end();) {
            int id = it->first;
            plat::Point p = it->second.at;
            it = down_.erase(it);
            stage().touchEnd(id, p.x, p.y);
            if (left_) return;
        }
        check();
    }

    // The toy is deactivated: every finger it thought down is up for it, though the fingers
    // the mash holds go on moving and lift later.
    void deactivate() {
        ++deactivations_;
        size_t fingers = down_.size() + lost_.size();
        if (fingers) ++deactivationsWithFingers_, fingersAtDeactivation_ += long(fingers);
        stage().deactivate();
        for (auto& [id, f] : down_) f.endedByToy = true;
        lost_.clear();
        check();
    }

    std::weak_ptr<plat::DisplayObject> draggedWeak(int id) {
        plat::DisplayObject* o = stage().draggedBy(id);
        return o ? o->weak_from_this() : std::weak_ptr<plat::DisplayObject>{};
    }
    bool draggedByLostFinger(const plat::DisplayObject* o) const {
        for (auto& [id, held] : lost_)
            if (runtime_->stage().draggedBy(id) == o) return true;
        return false;
    }
    bool draggedByAnyone(const plat::DisplayObject* o) const {
        for (int id = 0; id < kFingers; ++id)
            if (runtime_->stage().draggedBy(id) == o) return true;
        return false;
    }

    // What a finger whose lift was lost held is let go when its id begins again.
    void checkLetGo(plat::DisplayObject* o, int id) {
        auto* p = dynamic_cast<romp::Perso*>(o);
        if (p && p->currentLabel() == "Draging" && !draggedByAnyone(p))
            fault_ = p->name + " is left \"Draging\" after finger " + std::to_string(id) +
                     ", whose lift was lost, began again";
    }

    // Nothing is dragged and nobody is "Draging" but by a finger whose lift was lost.
    void check() {
        ++checks_;
        for (int id = 0; id < kFingers; ++id)
            if (stage().draggedBy(id) && !lost_.count(id))
                fault_ = "finger " + std::to_string(id) + " is up but still drags " + stage().draggedBy(id)->name;
        each(&stage(), [&](plat::DisplayObject* o) {
            if (draggedByLostFinger(o)) return;
            auto* p = dynamic_cast<romp::Perso*>(o);
            if (p && p->currentLabel() == "Draging")
                fault_ = p->name + " is left \"Draging\" with every finger up (in " +
                         (p->parent() ? p->parent()->name : std::string("nothing")) + ")";
            // The ball keeps its own flag: left set, it would hang in the air.
            plat::Value dragging = o->field("dragging");
            if (auto* flag = std::get_if<bool>(&dragging); flag && *flag)
                fault_ = o->name + " is left dragging with every finger up";
        });
    }

    romp::MainTimeline* root() { return runtime_ ? dynamic_cast<romp::MainTimeline*>(runtime_->root()) : nullptr; }
    bool catalogueOpened() const {
        if (!system_->opened.empty()) return true;
        for (auto& v : system_->webViews)
            if (v->isAttached) return true;
        return false;
    }

    // After each frame: the fingers opened no catalogue; now and then a parent comes.
    void gateChecks(long f) {
        romp::MainTimeline* r = root();
        bool open = r && r->Pcontrol && r->Pcontrol->parent() == r;
        if (open && !gateWasOpen_) ++gateOpenings_;
        gateWasOpen_ = open;
        // A held answer, wrong, rests the gate: its way in dims.
        plat::DisplayObject* way = stage().find(gate_.online ? "root/imageLoader" : "root/moreApps");
        bool resting = way && way->alpha() < 1;
        if (resting && !wasResting_) ++heldWrong_;
        wasResting_ = resting;
        if (catalogueOpened()) {
            ++childCatalogues_;
            fault_ = "the fingers opened the catalogue: " +
                     (system_->opened.empty() ? std::string("the web view") : system_->opened.front());
            return;
        }
        if (f > 0 && f % 3600 == 0) parentDue_ = true;
        // A grown-up comes to a calm title: no quit dialog, no transition under way.
        auto* transition = r ? dynamic_cast<plat::Clip*>(r->getChildByName("Transition")) : nullptr;
        bool calm = r && r->currentLabel() == "Title" && !r->quitClick && !(transition && transition->isPlaying());
        if (parentDue_ && calm && !left_) parent();
    }

    // A grown-up: every finger up, waits for the way in (the button or banner, full again after
    // a rest), opens the gate unless it is open, works the question out and holds the right
    // answer until it takes. The catalogue must open then, once.
    void parent() {
        parentDue_ = false;
        liftAll();
        if (left_) return;
        // A finger whose lift was lost is down for the toy until the toy is deactivated, and the
        // gate takes no answer while another finger is down: the phone reaches the grown-up
        // through a deactivation (a locked and unlocked screen), which ends every such touch.
        if (!lost_.empty()) deactivate();
        if (left_) return;
        romp::MainTimeline* r = root();
        auto frames = [&](int n) {
            for (int i = 0; i < n && !left_; ++i) stage().frame();
        };
        auto middle = [](plat::DisplayObject* o) {
            plat::Rect b = o->getBounds();
            return plat::Point{b.x + b.w / 2, b.y + b.h / 2};
        };
        ++parents_;
        if (!(r->Pcontrol && r->Pcontrol->parent() == r)) {
            plat::DisplayObject* way = nullptr;
            for (int i = 0; i < 30 * 200 && !way; ++i) {
                plat::DisplayObject* o = stage().find(gate_.online ? "root/imageLoader" : "root/moreApps");
                if (o && o->isShown() && o->alpha() == 1)
                    way = o;
                else
                    frames(1);
            }
            if (!way) {
                fault_ = "a parent found no way into the gate";
                return;
            }
            plat::Point p = middle(way);
            stage().touchBegin(0, p.x, p.y);
            stage().touchEnd(0, p.x, p.y);
        }
        auto* q = dynamic_cast<romp::GateText*>(stage().find("root/Pcontrol/questionTxt"));
        if (!q) {
            plat::DisplayObject* way = stage().find(gate_.online ? "root/imageLoader" : "root/moreApps");
            plat::Point p = way ? middle(way) : plat::Point{};
            plat::DisplayObject* hit = stage().touchTargetAt(p);
            fault_ = "the gate did not open for a parent (the touch went to " + (hit ? hit->name : std::string("nothing")) + ")";
            return;
        }
        Sum sum{q->text};
        double want = sum.sum();
        int right = 0;
        for (int k = 1; k <= 3; ++k) {
            std::string n = std::to_string(k);
            auto* t = dynamic_cast<romp::GateText*>(stage().find("root/Pcontrol/opt" + n + "/opt" + n + "Txt"));
            if (t && std::stod(t->text) == want) right = k;
        }
        plat::DisplayObject* button = right ? stage().find("root/Pcontrol/opt" + std::to_string(right)) : nullptr;
        if (!button) {
            fault_ = "a parent found no button with the answer to " + q->text;
            return;
        }
        plat::Point p = middle(button);
        stage().touchBegin(0, p.x, p.y);
        frames(int(std::lround(1.6 * stage().frameRate())));
        stage().touchEnd(0, p.x, p.y);
        if (!catalogueOpened()) {
            fault_ = "a parent answering " + q->text + " with button " + std::to_string(right) + " did not get through";
            return;
        }
        ++parentsThrough_;
        system_->opened.clear();
        if (plat::DisplayObject* close = stage().find("stage/mCloseButton")) {
            plat::Point c = middle(close);
            stage().touchBegin(0, c.x, c.y);
            stage().touchEnd(0, c.x, c.y);
        }
        if (catalogueOpened()) fault_ = "the catalogue stayed open after the parent closed it";
    }

    struct Finger {
        plat::Point at;
        int life;                 // frames until it lifts
        bool endedByToy = false;  // down when the toy was deactivated: its moves and lift come late
    };
    std::mt19937_64 rnd_;
    long frames_;
    long frame_ = 0;
    std::shared_ptr<plat::RecordingAudio> audio_;
    std::shared_ptr<plat::ScriptedSystem> system_;
    std::shared_ptr<plat::ScriptedNetwork> network_;
    std::unique_ptr<plat::Runtime> runtime_;
    GateMode gate_;
    bool gateWasOpen_ = false, parentDue_ = false, wasResting_ = false;
    long gateOpenings_ = 0, heldWrong_ = 0, childCatalogues_ = 0, parents_ = 0, parentsThrough_ = 0;
    std::map<int, Finger> down_;
    // Fingers whose lift was lost, with what each dragged then.
    std::map<int, std::weak_ptr<plat::DisplayObject>> lost_;
    std::map<std::string, long> screens_;
    bool left_ = false;
    std::string fault_;
    long touches_ = 0, drags_ = 0, backs_ = 0, restarts_ = 0, checks_ = 0;
    long lostLifts_ = 0, reused_ = 0, deactivations_ = 0, deactivationsWithFingers_ = 0, fingersAtDeactivation_ = 0,
         lateLifts_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    double minutes = 2;
    GateMode gate;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--minutes")
            minutes = std::atof(argv[i + 1]);
        else if (a == "--hours")
            minutes = 60 * std::atof(argv[i + 1]);
        else if (a == "--gate") {
            std::string v = argv[i + 1];
            size_t colon = v.find(':');
            gate.on = true;
            gate.store = v.substr(0, colon);
            gate.online = colon != std::string::npos && v.substr(colon + 1) == "online";
            if (gate.store != "android" && gate.store != "amazon" && gate.store != "vtech") {
                std::fprintf(stderr, "romp-mash: --gate android|amazon|vtech:online|offline\n");
                return 2;
            }
        }
        else {
            std::fprintf(stderr, "usage: romp-mash [--seed N] [--minutes M | --hours H] [--gate STORE:NET]\n");
            return 2;
        }
    }
    if (const char* h = std::getenv("ROMP_MASH_HOURS")) minutes = 60 * std::atof(h);
    romp::registerClasses(plat::classes());
    Mash mash(seed, long(minutes * 60 * 30), gate);
    return mash.run();
}
