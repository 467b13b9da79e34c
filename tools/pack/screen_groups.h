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

// Where a picture goes: the screens showing it, in run order ({"any"}: code makes it, on any
// screen), and whether every one of them shows it only after it has come in (a pose, a frame of a
// series, a night, a dialog's picture), so that it can sit on pages made when first drawn.
struct PictureScreens {
    std::vector<std::string> screens;
    bool later = false;
    // The symbol that places it (the first by name of those that do; "" for none): the clip
    // whose frames it is, kept together on a later page.
    std::string clip;
};
std::unordered_map<const plat::PictureAsset*, PictureScreens> screensOfPictures(const plat::Library& lib);

}  // namespace romp::pack
