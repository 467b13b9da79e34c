#include "tools/pack/screen_groups.h"

#include <algorithm>
#include <unordered_set>

#include "app/Startup.h"
#include "platform/screen_pictures.h"

namespace romp::pack {

std::vector<ScreenRun> screenRuns(const plat::Library& lib) {
    const plat::SymbolDef* root = lib.symbol(lib.rootSymbol());
    const int frames = root ? std::max(1, root->frames) : 1;
    std::vector<ScreenRun> runs;
    if (!root || root->labelsByFrame.empty() || root->labelsByFrame.front().first > 1) runs.push_back({"start", 1, 1});
    if (root)
        for (const auto& [frame, name] : root->labelsByFrame)
            if (frame >= 1 && frame <= frames && (runs.empty() || frame > runs.back().from))
                runs.push_back({name, frame, frame});
    for (size_t i = 0; i < runs.size(); ++i) runs[i].to = i + 1 < runs.size() ? runs[i + 1].from - 1 : frames;
    return runs;
}

std::unordered_map<const plat::PictureAsset*, PictureScreens> screensOfPictures(const plat::Library& lib) {
    const plat::ScreenPictures screens(lib, romp::madeOnScreens(lib));
    std::unordered_map<const plat::PictureAsset*, PictureScreens> out;
    std::unordered_set<const plat::PictureAsset*> shownOnEntry;
    for (const ScreenRun& run : screenRuns(lib)) {
        std::vector<int> frames;
        for (int f = run.from; f <= run.to; ++f) frames.push_back(f);
        std::unordered_set<const plat::PictureAsset*> waits;
        for (const plat::PictureAsset* a : screens.laterAt(frames)) waits.insert(a);
        for (const plat::PictureAsset* a : screens.dialogsAt(frames)) waits.insert(a);
        for (int f : frames)
            for (const plat::PictureAsset* a : screens.shownAt(f)) {
                auto& names = out[a].screens;
                if (names.empty() || names.back() != run.name) names.push_back(run.name);
                if (!waits.count(a)) shownOnEntry.insert(a);
            }
    }
    for (auto& [a, where] : out) where.later = !shownOnEntry.count(a);
    for (const auto& [id, a] : lib.pictures())
        if (!out.count(a.get())) out[a.get()] = {{"any"}, false, {}};
    for (const auto& [name, sym] : lib.symbols())
        for (const plat::PlacementDef& p : sym->layers)
            if (auto it = lib.pictures().find(p.picture); !p.picture.empty() && it != lib.pictures().end())
                if (std::string& clip = out[it->second.get()].clip; clip.empty()) clip = name;
    return out;
}

}  // namespace romp::pack
