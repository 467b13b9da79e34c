// A measuring run of the toy on its real window: from the title screen into every scene and
// back, by touching the scene's sign and then its home button, a number of times.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "platform/runtime.h"

namespace romp {

class SceneTour {
public:
    // `rounds` round trips through every scene, each scene shown for `stayFrames` frames.
    SceneTour(int rounds, int stayFrames);

    // Called once per presented frame with the number of pictures that frame left out (not
    // made yet) and the time it took of its slot (ms); returns false when the tour is over
    // (or stuck).
    bool step(plat::Runtime& rt, int skipped, double frameMs);
    // The scenes visited, in order (those with a sign on the title and a home button).
    const std::vector<std::string>& scenes() const { return scenes_; }

private:
    enum class Phase { ToTitle, AtTitle, Entering, InScene, Leaving };
    bool touch(plat::Runtime& rt, const std::string& path);
    bool settled(plat::Runtime& rt, const char* label) const;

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
};

// Resident memory of this process now and at its peak, in MB (0 where unknown).
double residentMB();
double peakResidentMB();

}  // namespace romp
