// A measuring run of the toy on its real window: from the title screen into every scene and
// back, by touching the scene's sign and then its home button, a number of times.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace romp {

class SceneTour {
public:
    // `rounds` round trips through every scene, each scene shown for `stayFrames` frames.
    SceneTour(int rounds, int stayFrames);

    // What the renderer reports of a presented frame.
    struct Frame {
        int skipped = 0;          // pictures left out (not made yet)
        double ms = 0;            // the time it took of its slot
        size_t textureBytes = 0;  // held by the renderer's textures
        double layerBytes = 0;    // of one texture covering the whole stage at the renderer's scale
        // Where the texture bytes go, asked when a screen's line is written (may be null).
        std::function<std::string()> breakdown;
    };
    // Called once per presented frame; returns false when the tour is over (or stuck).
    bool step(plat::Runtime& rt, const Frame& frame);
    // The scenes visited, in order (those with a sign on the title and a home button).
    const std::vector<std::string>& scenes() const { return scenes_; }

private:
    enum class Phase { ToTitle, AtTitle, Entering, InScene, Leaving };
    bool touch(plat::Runtime& rt, const std::string& path);
    bool settled(plat::Runtime& rt, const char* label) const;
    // Texture bytes in MB and in full-stage layers, for the tour's lines.
    std::string textures(size_t bytes) const;

    int rounds_, stay_;
    std::vector<std::string> scenes_;
    Phase phase_ = Phase::ToTitle;
    int round_ = 0;
    size_t scene_ = 0;
    int frames_ = 0;     // frames in the current phase
    bool listed_ = false;
    // What the transitions did: their longest frame, the longest gap between two presents
    // (which also holds the wait for the frame's time) and the pictures left out of frames.
    std::chrono::steady_clock::time_point last_{};
    double longestMs_ = 0, longestGapMs_ = 0;
    long holes_ = 0;
    // Of those, the ones once the wipe uncovers the new screen; and the longest run of frames
    // the wipe held covering for the new screen's pictures.
    long uncoveredHoles_ = 0;
    int heldFrames_ = 0, longestHold_ = 0;
    // Texture bytes: the most held while entering the scene, and over the whole tour on a
    // screen and in a transition, with the layers they make.
    size_t enteringBytes_ = 0, screenBytes_ = 0, transitionBytes_ = 0;
    std::string enteringBreakdown_;  // the renderer's breakdown at the most held while entering
    double layerBytes_ = 0;
};

// Resident memory of this process now and at its peak, in MB (0 where unknown).
double residentMB();
double peakResidentMB();

}  // namespace romp
