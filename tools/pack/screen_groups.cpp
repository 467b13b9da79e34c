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
    // Of each picture's screens, those that show it as they come in.
    std::unordered_map<const plat::PictureAsset*, std::vector<std::string>> shownOnEntry;
    for (const ScreenRun& run : screenRuns(lib)) {
        std::vector<int> frames;
        for (int f = run.from; f <= run.to; ++f) frames.push_back(f);
        std::unordered_set<const plat::PictureAsset*> waits;
        for (const plat::PictureAsset* a : screens.laterAt(frames)) waits.insert(a);
        for (const plat::PictureAsset* a : screens.dialogsAt(frames)) waits.insert(a);
        std::unordered_set<const plat::PictureAsset*> entered;  // counted for this run
        for (int f : frames)
            for (const plat::PictureAsset* a : screens.shownAt(f)) {
                auto& names = out[a].screens;
                const bool fresh = names.empty() || names.back() != run.name;
                if (fresh) names.push_back(run.name);
                if (!waits.count(a) && entered.insert(a).second) shownOnEntry[a].push_back(run.name);
            }
    }
    // A picture shown as only some of its screens come in (a character's pose on the screen
    // that seats it at first) is later too: on a small page, which those screens make as they
    // come and the others when it is first drawn, rather than on a page every screen holds.
    for (auto& [a, where] : out) {
        auto it = shownOnEntry.find(a);
        where.later = it == shownOnEntry.end() || it->second.size() < where.screens.size();
    }
    for (const auto& [id, a] : lib.pictures())
        // Code makes it when it plays (an effect): on small pages, each made when first drawn.
        if (!out.count(a.get())) out[a.get()] = {{"any"}, true, {}};
    for (const auto& [name, sym] : lib.symbols())
        for (const plat::PlacementDef& p : sym->layers)
            if (auto it = lib.pictures().find(p.picture); !p.picture.empty() && it != lib.pictures().end())
                if (std::string& clip = out[it->second.get()].clip; clip.empty()) clip = name;
    // Those some screens show as they come in go together, as a clip's frames do: the pages
    // such a screen makes as it comes hold what it shows, not the others' poses.
    for (auto& [a, where] : out)
        if (auto it = shownOnEntry.find(a); where.later && it != shownOnEntry.end()) {
            where.clip = "shown entering";
            for (const std::string& n : it->second) where.clip += " " + n;
        }
    return out;
}

}  // namespace romp::pack
