// Which screens show each picture of a library: the labelled runs of its root's frames (the
// first run, before any label, is "start"), from the renderer's own ScreenPictures with what
// code makes on one screen only (the gate on the title), so that a screen's pictures are packed
// together and its pages are the ones the renderer keeps while it shows.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/library.h"

namespace romp::pack {

struct ScreenRun {
    std::string name;
    int from = 1, to = 1;  // root frames, both included
};

// The root's runs of frames, in order.
std::vector<ScreenRun> screenRuns(const plat::Library& lib);

// Each picture's screens, in run order; {"any"} for a picture no screen shows (code makes it,
// on any screen).
std::unordered_map<const plat::PictureAsset*, std::vector<std::string>> screensOfPictures(const plat::Library& lib);

}  // namespace romp::pack
