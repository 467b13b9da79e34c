// The start-up both applications share (the desktop's main and the page's): what is rasterised
// first and in which order, and when the renderer starts keeping only the screens' pictures.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/picture_loader.h"
#include "platform/runtime.h"
#include "platform/screen_pictures.h"
#include "platform/stage.h"

namespace romp {

// The root's frame labelled "Title", 1 without one.
int titleFrame(const plat::Library& lib);

// Rasterises what the screens up to the title show (each scene's pictures are made when its
// sign is touched): the first frame's pictures at once at `firstScale`, the rest once the
// loader's startRest is called, on `threads` workers.
std::unique_ptr<plat::PictureLoader> startUpPictures(std::shared_ptr<const plat::Library> lib, double firstScale,
                                                     int threads);

// What code makes on one screen only: the parental gate's clips, on the title.
std::vector<plat::ScreenPictures::MadeOn> madeOnScreens(const plat::Library& lib);

// From now on `renderer` keeps only what the screens shown and announced need (the title's
// first), the transition announces the screen it leads to, to the renderer and to `also`
// when given, and covers it until the renderer has its pictures. Both outlive the stage's
// announcements.
template <class Renderer>
void keepScreens(Renderer& renderer, plat::Runtime& rt, std::function<void(int)> also = {}) {
    renderer.keepScreensOf(rt.library(), madeOnScreens(*rt.library()));
    renderer.announce(titleFrame(*rt.library()));
    rt.stage().setRootFrameAnnouncer([&renderer, also = std::move(also)](int f) {
        renderer.announce(f);
        if (also) also(f);
    });
    rt.stage().setRootFrameReadiness([&renderer](int f) { return renderer.screenReady(f); });
}

}  // namespace romp
