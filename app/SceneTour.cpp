/*
 * Drives the toy through its screens by synthetic touches and measures what each presented frame
 * costs, reporting on stderr. The caller passes each frame to step, which first books its numbers
 * under the current phase and then lets a small state machine decide whether to move on. After the
 * title is first reached, the cycle is title, entering, in scene, leaving, once per scene and
 * round. A touch starts each transition, and settled tells when it has ended. The tour stops when
 * step returns false, after the last round or when a touch finds no target.
 */
#include "app/SceneTour.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/MainTimeline.h"
#include "app/Transition.h"
#include "platform/stage.h"

namespace romp {

namespace {
// Each name serves three times: as the root's frame label, as the scene clip's name and, after
// BT_, as its sign on the title. The order here is the visiting order.
constexpr const char* kScenes[] = {"ACT1", "ACT2", "ACT3", "ACT4"};
// A phase that has not ended after this many frames means the toy did not answer the touch.
constexpr int kPatience = 300;

// Goes down one child per part: "ACT0/BT_ACT1" looks up ACT0 in `from`, then BT_ACT1 in that.
// Gives null when `from` is null, a name is missing, or a part before the last is not a clip.
plat::DisplayObject* byPath(plat::Clip* from, const std::string& path) {
    plat::DisplayObject* o = from;
    std::stringstream parts(path);
    std::string part;
    while (o && std::getline(parts, part, '/')) {
        auto* c = dynamic_cast<plat::Clip*>(o);
        o = c ? c->getChildByName(part) : nullptr;
    }
    return o;
}

// A line such as "VmRSS:  51200 kB" gives 50: atof skips the blanks after the key and stops at the
// unit, and the kB are divided by 1024. Without the file or the key the result is 0.
double statusMB(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::char_traits<char>::length(key)) / 1024;
    return 0;
}
}  // namespace

double residentMB() { return statusMB("VmRSS:"); }

// With 8388608 bytes to a layer, 20971520 bytes read "20.0 MB (2.5 layers)". The layer size is the
// latest frame's, so step stores it before any line is written.
std::string SceneTour::textures(size_t bytes) const {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f MB (%.1f layers)", bytes / 1048576.0,
                  layerBytes_ > 0 ? bytes / layerBytes_ : 0.0);
    return text;
}
double peakResidentMB() { return statusMB("VmHWM:"); }

SceneTour::SceneTour(int rounds, int stayFrames) : rounds_(rounds), stay_(stayFrames) {}

// The label alone is not enough: Transition::cover moves the root to the new screen while the wipe
// still hides it. A root without a wipe counts as settled once it has stopped on the label.
bool SceneTour::settled(plat::Runtime& rt, const char* label) const {
    plat::Clip* root = rt.root();
    plat::Clip* t = root ? root->clip("Transition") : nullptr;
    // The wipe back at rest: one holding at its covering frame is not playing either.
    return root && root->currentLabel() == label && !root->isPlaying() && (!t || (!t->isPlaying() && t->currentFrame() == 1));
}

// Presses and releases at the centre of the object's bounds within one call, through the stage.
// False means the object is missing or not shown, and step then ends the tour.
bool SceneTour::touch(plat::Runtime& rt, const std::string& path) {
    plat::DisplayObject* o = byPath(rt.root(), path);
    if (!o || !o->isShown()) return false;
    plat::Rect b = o->getBounds();
    plat::Point p{b.x + b.w / 2, b.y + b.h / 2};
    rt.stage().touchBegin(0, p.x, p.y);
    rt.stage().touchEnd(0, p.x, p.y);
    return true;
}

bool SceneTour::step(plat::Runtime& rt, const Frame& frame) {
    ++frames_;
    auto now = std::chrono::steady_clock::now();
    layerBytes_ = frame.layerBytes;
    if (phase_ == Phase::Entering || phase_ == Phase::Leaving) {
        longestMs_ = std::max(longestMs_, frame.ms);
        // The time since the previous call, not the frame's own work, so it also shows waits
        // between presents.
        longestGapMs_ = std::max(longestGapMs_, std::chrono::duration<double, std::milli>(now - last_).count());
        holes_ += frame.skipped;
        // Only on the frames around its covering one does the wipe hide the whole screen: what
        // is left out on the others is seen.
        plat::Clip* root = rt.root();
        plat::Clip* wipe = root ? root->clip("Transition") : nullptr;
        const int at = wipe ? wipe->currentFrame() : 0;
        if (at < Transition::kCoveringFrame - 1 || at > Transition::kCoveringFrame + 1) uncoveredHoles_ += frame.skipped;
        // Counts the frames the wipe stands stopped on its cover, as Transition::holdUntilReady
        // leaves it. The first frame after such a run compares its length with the longest and
        // starts again from 0.
        if (wipe && at == Transition::kCoveringFrame && !wipe->isPlaying()) ++heldFrames_;
        else if (heldFrames_ > 0) longestHold_ = std::max(longestHold_, heldFrames_), heldFrames_ = 0;
        transitionBytes_ = std::max(transitionBytes_, frame.textureBytes);
        if (phase_ == Phase::Entering && frame.textureBytes > enteringBytes_) {
            enteringBytes_ = frame.textureBytes;
            // Asked only at a new maximum and only in the first round, the one round that prints
            // it.
            if (round_ == 0 && frame.breakdown) enteringBreakdown_ = frame.breakdown();
        }
    } else if (phase_ == Phase::InScene || phase_ == Phase::AtTitle) {
        screenBytes_ = std::max(screenBytes_, frame.textureBytes);
    }
    // Kept up to date in every phase, so that a transition's first gap is measured from the frame
    // just before it.
    last_ = now;
    // This applies to every phase, so a stay of more than 300 frames would also end the tour here.
    if (frames_ > kPatience) {
        std::fprintf(stderr, "tour: stuck (round %d, scene %zu)\n", round_ + 1, scene_);
        return false;
    }
    // The count restarts at 0 and step raises it on entry, so a new phase sees 1 on its first
    // frame; the title's sign is touched on the fifth.
    auto next = [this](Phase p) { phase_ = p, frames_ = 0; };
    switch (phase_) {
        case Phase::ToTitle:
            if (!settled(rt, "Title")) return true;
            if (!listed_) {
                // The scenes that can be entered and left: the list grows as scenes get content.
                listed_ = true;
                // Not null here, since settled has just found it.
                plat::Clip* root = rt.root();
                for (const char* s : kScenes) {
                    std::string sign = std::string("ACT0/BT_") + s;
                    if (byPath(root, sign) && root->hasLabel(s)) scenes_.push_back(s);
                }
                std::fprintf(stderr, "tour: title reached, rss %.1f MB; scenes:", residentMB());
                for (auto& s : scenes_) std::fprintf(stderr, " %s", s.c_str());
                std::fprintf(stderr, "\n");
                // The next phase indexes scenes_ without a check, so an empty list has to end the
                // tour.
                if (scenes_.empty()) return false;
            }
            next(Phase::AtTitle);
            return true;
        case Phase::AtTitle:
            if (frames_ < 5) return true;
            if (round_ == 0 && scene_ == 0)
                std::fprintf(stderr, "tour: on the title, textures %s\n", textures(frame.textureBytes).c_str());
            if (round_ == 0 && scene_ == 0 && frame.breakdown)
                if (std::string b = frame.breakdown(); !b.empty())
                    std::fprintf(stderr, "tour: on the title, pages: %s\n", b.c_str());
            if (!touch(rt, "ACT0/BT_" + scenes_[scene_])) return false;
            next(Phase::Entering);
            return true;
        case Phase::Entering:
            if (settled(rt, scenes_[scene_].c_str())) next(Phase::InScene);
            return true;
        case Phase::InScene:
            if (frames_ < stay_) return true;
            if (round_ == 0)
                std::fprintf(stderr, "tour: in %s, rss %.1f MB, peak %.1f MB, textures %s (entering: up to %s)\n",
                             scenes_[scene_].c_str(), residentMB(), peakResidentMB(),
                             textures(frame.textureBytes).c_str(), textures(enteringBytes_).c_str());
            if (round_ == 0 && frame.breakdown)
                if (std::string b = frame.breakdown(); !b.empty())
                    std::fprintf(stderr, "tour: in %s, pages: %s (entering, at most: %s)\n", scenes_[scene_].c_str(), b.c_str(),
                                 enteringBreakdown_.c_str());
            // Cleared once printed, so that the next scene's entry finds its own maximum.
            enteringBytes_ = 0, enteringBreakdown_.clear();
            // A scene without a home button is entered but cannot be left: the tour ends there.
            if (!touch(rt, scenes_[scene_] + "/BT_Home")) return false;
            next(Phase::Leaving);
            return true;
        case Phase::Leaving:
            if (!settled(rt, "Title")) return true;
            // With four scenes, leaving index 3 makes 4, which wraps to 0 and completes a round.
            if (++scene_ == scenes_.size()) {
                scene_ = 0;
                ++round_;
                std::fprintf(stderr,
                             "tour: round %d, rss %.1f MB, peak %.1f MB; transitions: longest frame %.1f ms "
                             "(presents up to %.1f ms apart), %ld pictures left out, %ld after the uncover, "
                             "longest hold %d frames\n",
                             round_, residentMB(), peakResidentMB(), longestMs_, longestGapMs_, holes_, uncoveredHoles_,
                             longestHold_);
                // These figures are per round; the texture maxima run on over the whole tour.
                longestMs_ = longestGapMs_ = 0, holes_ = uncoveredHoles_ = 0, longestHold_ = 0;
                // Tested after a round is done, so even a count of 0 makes one round.
                if (round_ >= rounds_) {
                    std::fprintf(stderr, "tour: textures at most %s on a screen, %s in a transition\n",
                                 textures(screenBytes_).c_str(), textures(transitionBytes_).c_str());
                    return false;
                }
            }
            next(Phase::AtTitle);
            return true;
    }
    return false;
}

}  // namespace romp
