// romp-mash: random multi-touch input over every screen of the whole toy, headless, on the
// simulated clock. Several fingers at once, one finger resting while others tap and drag,
// the Back key, deactivation (often with fingers down); the toy is started again whenever it
// leaves. Now and then a lift is lost, as touch screens lose them: the toy hears no lift, and
// the same finger's id later begins a new touch, or the toy is deactivated. Each time every
// finger is up (a finger whose lift was lost may keep what it drags) and after each
// deactivation, nothing may still be dragged and no character may be left "Draging".
//
//     romp-mash [--seed N] [--minutes M | --hours H]
//
// The environment variable ROMP_MASH_HOURS, when set, gives the simulated duration instead
// (for a long run on demand). Exit status 0 when every check held, 1 at the first fault.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

class Mash {
public:
    Mash(uint64_t seed, long frames) : rnd_(seed), frames_(frames) {
        audio_ = std::make_shared<plat::RecordingAudio>();
        audio_->setRoot(ROMP_ASSETS_DIR, true);
        plat::setAudio(audio_);
        system_ = std::make_shared<plat::ScriptedSystem>();
        system_->onExit = [this] { left_ = true; };
        plat::setSystem(system_);
        plat::setNetwork(std::make_shared<plat::ScriptedNetwork>());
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
        runtime_->start();
    }

    double uniform() { return std::uniform_real_distribution<double>(0, 1)(rnd_); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd_); }
    bool chance(double p) { return uniform() < p; }

    // A point worth touching: mostly on a named thing a child would aim at, else anywhere.
    plat::Point target() {
        if (chance(0.6)) {
            std::vector<plat::Point> aims;
            each(&stage(), [&](plat::DisplayObject* o) {
                bool person = dynamic_cast<romp::Perso*>(o) != nullptr || o->name == "Balle" ||
                              o->name == "Montgolfiere_Balloon";
                bool button = o->name.rfind("BT_", 0) == 0 || o->name == "Musique" || o->name.rfind("AC", 0) == 0;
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
    std::unique_ptr<plat::Runtime> runtime_;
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
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--seed")
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--minutes")
            minutes = std::atof(argv[i + 1]);
        else if (a == "--hours")
            minutes = 60 * std::atof(argv[i + 1]);
        else {
            std::fprintf(stderr, "usage: romp-mash [--seed N] [--minutes M | --hours H]\n");
            return 2;
        }
    }
    if (const char* h = std::getenv("ROMP_MASH_HOURS")) minutes = 60 * std::atof(h);
    romp::registerClasses(plat::classes());
    Mash mash(seed, long(minutes * 60 * 30));
    return mash.run();
}
