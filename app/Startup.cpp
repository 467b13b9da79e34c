#include "app/Startup.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "platform/screen_pictures.h"

namespace romp {

int titleFrame(const plat::Library& lib) {
    const plat::SymbolDef* root = lib.symbol(lib.rootSymbol());
    if (!root) return 1;
    auto it = root->labels.find("Title");
    return it == root->labels.end() ? 1 : std::max(1, it->second);
}

std::vector<plat::ScreenPictures::MadeOn> madeOnScreens(const plat::Library& lib) {
    // The gate opens from the title's banner or button only: its pictures leave with the title.
    const int title = titleFrame(lib);
    std::vector<plat::ScreenPictures::MadeOn> out;
    for (const char* symbol : {"parentalControl", "GateOverlay", "CloseButton", "BlackBackdrop"})
        out.push_back({symbol, title});
    return out;
}

std::unique_ptr<plat::PictureLoader> startUpPictures(std::shared_ptr<const plat::Library> lib, double firstScale,
                                                     int threads) {
    std::vector<int> startFrames;
    for (int f = 1, title = titleFrame(*lib); f <= title; ++f) startFrames.push_back(f);
    const std::string& root = lib->rootSymbol();
    auto first = plat::firstFramePictures(*lib, root);
    auto soon = plat::firstScreenPictures(*lib, root);
    // What the title does not show as it comes in (Mirou's other poses, effects code makes)
    // is left to the renderer, which makes it smaller until it is drawn; the logo's frames
    // are all made, since it plays them at once.
    plat::ScreenPictures screens(*lib, madeOnScreens(*lib));
    std::unordered_set<const plat::PictureAsset*> later;
    for (const plat::PictureAsset* a : screens.laterAt({titleFrame(*lib)})) later.insert(a);
    // The gate's pictures too: the renderer makes them when it opens.
    for (const plat::PictureAsset* a : screens.dialogsAt({titleFrame(*lib)})) later.insert(a);
    for (const plat::PictureAsset* a : soon) later.erase(a);
    std::vector<const plat::PictureAsset*> all;
    for (const plat::PictureAsset* a : screens.at(startFrames))
        if (!later.count(a)) all.push_back(a);
    // The title's follow the logo's as announced too (the screen that comes next), largest
    // first: the few large ones, made in bands by the free workers, are not left to the end on
    // one core each behind what is not on the title.
    std::vector<const plat::PictureAsset*> title;
    for (const plat::PictureAsset* a : screens.shownAt(titleFrame(*lib)))
        if (!later.count(a)) title.push_back(a);
    std::stable_sort(title.begin(), title.end(), [](const plat::PictureAsset* x, const plat::PictureAsset* y) {
        return x->width * x->height > y->width * y->height;
    });
    soon.insert(soon.end(), title.begin(), title.end());
    return std::make_unique<plat::PictureLoader>(std::move(lib), firstScale, threads, first, firstScale, soon, all);
}

}  // namespace romp
