#include "tools/pack/packer.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>
#include <tuple>

#include "platform/dynlib.h"
#include "platform/files.h"
#include "platform/library.h"
#include "platform/svg_limits.h"
#include "tools/pack/png_writer.h"
#include "tools/pack/screen_groups.h"
#include "tools/pack/rect_pack.h"

namespace fs = std::filesystem;

namespace romp::pack {

namespace {

// Repeated edge pixels round each picture on its page. A picture too large for a page with its
// gutter has a page of its own without one: the texture's clamped edge repeats its edge pixels
// as well, and a stage-sized picture's page stays within the page side.
constexpr int kGutter = 1;
constexpr const char* kFormat = "romp-atlas/1";

// FNV-1a, 64 bits: enough to tell one set of sources from another.
struct Hash {
    uint64_t h = 1469598103934665603ull;
    void add(std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;  // ends each part: "ab","c" differs from "a","bc"
    }
    std::string hex() const {
        char b[17];
        std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
        return b;
    }
};

// A picture to pack: its key, the library's asset and the group of screens it goes with.
struct Item {
    std::string key;
    plat::PictureAsset* asset = nullptr;
    std::string stem;                  // its library's file name without ".json"
    std::vector<std::string> screens;  // the screens showing it ({"any"}: code makes it)
    bool later = false;                // shown only after its screens have come in
    std::string clip;                  // the symbol that places it
};

// Pictures shown as a screen comes in and those it shows later are on pages of their own: a
// screen's first pages are then only what it shows at once, and the others are made when drawn.
struct Group {
    std::string stem;
    std::vector<std::string> screens;
    bool later = false;
    bool operator<(const Group& o) const {
        return std::tie(stem, screens, later) < std::tie(o.stem, o.screens, o.later);
    }
};

int processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Runs fn(i) for i in [0, n) on `threads` threads; the first exception is thrown again here.
template <class Fn>
void parallelFor(size_t n, int threads, Fn fn) {
    std::atomic<size_t> next{0};
    std::exception_ptr failed;
    std::mutex m;
    auto work = [&] {
        for (size_t i; (i = next++) < n;) try {
                fn(i);
            } catch (...) {
                std::lock_guard lock(m);
                if (!failed) failed = std::current_exception();
                next = n;
            }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::min<int>(threads, int(n)); ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    if (failed) std::rethrow_exception(failed);
}

std::string groupName(const Group& g) {
    std::string screens;
    for (const std::string& s : g.screens) screens += (screens.empty() ? "" : "+") + s;
    // The main library's groups are named by their screens alone.
    return g.stem == "library" ? screens : g.stem + "-" + screens;
}

// The group's name as a file name.
std::string fileStem(const std::string& group) {
    std::string out = group;
    for (char& c : out)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) c = '_';
    return out;
}

bool isLibrary(const std::string& path, const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) throw PackError(path + ": not JSON");
    // Other JSON files (the classes' contract) name a format of their own.
    return !(j.is_object() && j.contains("format") && j["format"].is_string() && j["format"] != "romp-library/1");
}

struct Sources {
    std::vector<std::shared_ptr<plat::Library>> libraries;  // keep the assets alive
    std::vector<Item> items;
    std::string hash;  // of the libraries, the pictures' bytes and the packer
    bool anySvg = false;
};

Sources readSources(const PackOptions& o, std::string dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw PackError(dir + ": not a folder");
    if (dir.back() != '/') dir += '/';
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".json" && e.is_regular_file(ec)) files.push_back(e.path().filename().string());
    if (ec) throw PackError(dir + ": " + ec.message());
    std::sort(files.begin(), files.end());
    Sources s;
    Hash h;
    h.add(kFormat), h.add(o.toolIdentity);
    std::set<std::string> keys;
    for (const std::string& name : files) {
        std::string path = dir + name, text, why;
        if (!plat::readDataFile(path, plat::kLibraryFileLimit, text, &why)) throw PackError(path + ": " + why);
        if (!isLibrary(path, text)) continue;
        std::shared_ptr<plat::Library> lib;
        try {
            lib = plat::Library::parse(text, dir, path);
        } catch (const std::exception& e) {
            throw PackError(e.what());
        }
        h.add(name), h.add(text);
        const std::string stem = name.substr(0, name.size() - 5);
        auto screens = screensOfPictures(*lib);
        for (const auto& [id, a] : lib->pictures()) {
            if (a->file.compare(0, dir.size(), dir) != 0) continue;  // not from a file (none in a library)
            std::string key = a->file.substr(dir.size()), bytes;
            if (!keys.insert(key).second) continue;  // another library's picture already
            if (!plat::readDataFile(a->file, plat::kPictureFileLimit, bytes, &why))
                throw PackError(path + ": picture \"" + id + "\": " + key + " " + (fs::exists(a->file, ec) ? why : "is missing"));
            const bool svg = key.size() > 4 && key.compare(key.size() - 4, 4, ".svg") == 0;
            if (svg) {
                if (std::string over = plat::svgOverLimits(bytes); !over.empty())
                    throw PackError(path + ": picture \"" + id + "\": " + key + " is over a limit: " + over);
                s.anySvg = true;
            }
            h.add(key), h.add(bytes);
            const PictureScreens& where = screens[a.get()];
            s.items.push_back({key, a.get(), stem, where.screens, where.later, where.clip});
        }
        s.libraries.push_back(std::move(lib));
    }
    if (s.libraries.empty()) throw PackError(dir + ": no library (a .json file of format romp-library/1)");
    s.hash = h.hex();
    return s;
}

// Whether `folder` holds an index made from `source` whose pages are all there.
bool upToDate(const std::string& folder, const std::string& source) {
    std::string text;
    if (!plat::readDataFile(folder + "index.json", plat::kLibraryFileLimit, text)) return false;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || j.value("source", "") != source || !j["pages"].is_array()) return false;
    for (const auto& p : j["pages"])
        if (!p.is_object() || !p["file"].is_string() || !plat::isDataFile(folder + p["file"].get<std::string>(), SIZE_MAX))
            return false;
    return true;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    f.close();
    if (!f) throw PackError(path + ": cannot be written");
}

// One page to make: its pictures' rasters and where each goes.
struct PageJob {
    std::string file;
    Size size;
    int gutter = kGutter;
    std::vector<std::pair<std::shared_ptr<const plat::PictureAsset::Raster>, Spot>> pictures;
};

// The page's pixels: each picture with its gutter, its edge pixels repeated round it.
std::vector<uint32_t> compose(const PageJob& job) {
    const size_t W = size_t(job.size.w);
    std::vector<uint32_t> px(W * size_t(job.size.h), 0);
    const int g = job.gutter;
    for (const auto& [r, at] : job.pictures) {
        const int w = r->texW, h = r->texH;
        for (int gy = -g; gy < h + g; ++gy) {
            const uint32_t* src = r->rgba.data() + size_t(std::clamp(gy, 0, h - 1)) * size_t(w);
            uint32_t* dst = px.data() + size_t(at.y + g + gy) * W + size_t(at.x);
            std::fill_n(dst, g, src[0]);
            std::copy_n(src, w, dst + g);
            std::fill_n(dst + g + w, g, src[w - 1]);
        }
    }
    return px;
}

ScaleReport packScale(const PackOptions& o, const Sources& s, double scale) {
    const auto t0 = std::chrono::steady_clock::now();
    ScaleReport rep;
    rep.scale = scale;
    rep.folder = (fs::path(o.out) / scaleFolder(scale)).string();
    const std::string folder = rep.folder + "/";
    Hash h;
    h.add(s.hash), h.add(std::to_string(scale)), h.add(std::to_string(o.page)), h.add(std::to_string(o.level));
    const std::string source = h.hex();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw PackError(folder + ": cannot be made: " + ec.message());
    if (upToDate(folder, source)) {
        // Touched, so that a build that runs the packer when a source is newer sees it done.
        fs::last_write_time(folder + "index.json", fs::file_time_type::clock::now(), ec);
        rep.upToDate = true;
        return rep;
    }
    fs::remove(folder + "index.json", ec);

    const int threads = o.threads > 0 ? o.threads : processors();
    // The largest first, so that no thread is left with a large one at the end.
    std::vector<size_t> order(s.items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto area = [&](size_t i) { return s.items[i].asset->width * s.items[i].asset->height; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area(a) > area(b); });
    std::vector<std::shared_ptr<const plat::PictureAsset::Raster>> rasters(s.items.size());
    parallelFor(order.size(), threads, [&](size_t k) {
        const plat::PictureAsset& a = *s.items[order[k]].asset;
        rasters[order[k]] = a.raster(scale);
        a.forget(scale);  // held here until the scale is packed, not by the library
    });

    // Each picture's group: its library and screens.
    std::map<Group, std::vector<size_t>> groups;
    for (size_t i = 0; i < s.items.size(); ++i) groups[{s.items[i].stem, s.items[i].screens, s.items[i].later}].push_back(i);
    // A small group (pictures shown on a few screens together) would be a page of its own, and
    // a texture more on each of them: it joins the group of the fewest screens that holds all
    // of its screens, whose pages are there whenever it is needed.
    auto pixelsOf = [&](const std::vector<size_t>& members) {
        long long n = 0;
        for (size_t i : members)
            if (rasters[i]->ok()) n += (rasters[i]->texW + 2LL * kGutter) * (rasters[i]->texH + 2LL * kGutter);
        return n;
    };
    std::vector<Group> bySize;
    for (const auto& [g, _] : groups) bySize.push_back(g);
    std::stable_sort(bySize.begin(), bySize.end(), [](const Group& a, const Group& b) { return a.screens.size() < b.screens.size(); });
    const std::vector<std::string> any{"any"};
    for (const Group& g : bySize) {
        if (g.screens == any || pixelsOf(groups[g]) >= (long long)o.page * o.page / 8) continue;
        const std::set<std::string> mine(g.screens.begin(), g.screens.end());
        const Group* into = nullptr;
        for (const auto& [other, _] : groups) {
            if (other.stem != g.stem || other.later != g.later || other.screens == any ||
                other.screens.size() <= g.screens.size())
                continue;
            if (!std::all_of(mine.begin(), mine.end(), [&](const std::string& n) {
                    return std::find(other.screens.begin(), other.screens.end(), n) != other.screens.end();
                }))
                continue;
            if (!into || other.screens.size() < into->screens.size() ||
                (other.screens.size() == into->screens.size() && other.screens < into->screens))
                into = &other;
        }
        if (into) {
            auto& to = groups[*into];
            to.insert(to.end(), groups[g].begin(), groups[g].end());
            groups.erase(g);
        }
    }

    // A whole scale as a whole number ("scale": 2), as it is written elsewhere.
    const nlohmann::json scaleValue = scale == std::floor(scale) ? nlohmann::json(int(scale)) : nlohmann::json(scale);
    nlohmann::json index = {{"format", kFormat}, {"source", source}, {"scale", scaleValue},
                            {"pages", nlohmann::json::array()}, {"pictures", nlohmann::json::object()}};
    std::vector<PageJob> jobs;
    for (auto& [g, members] : groups) {
        std::sort(members.begin(), members.end(), [&](size_t a, size_t b) { return s.items[a].key < s.items[b].key; });
        std::vector<size_t> drawn;
        std::vector<Size> sizes;
        std::vector<int> clips;  // later pictures: one number per clip, whose frames go together
        std::map<std::string, int> clipNumbers;
        for (size_t i : members) {
            const auto& r = *rasters[i];
            ++rep.pictures;
            if (!r.ok()) {
                index["pictures"][s.items[i].key] = {-1, 0, 0, 0, 0, 0, 0, r.fullW, r.fullH};
                ++rep.undrawn;
                continue;
            }
            drawn.push_back(i);
            // A raster cut into pieces is placed as its packed pixels.
            sizes.push_back({r.texW + 2 * kGutter, r.texH + 2 * kGutter});
            clips.push_back(clipNumbers.try_emplace(s.items[i].clip, int(clipNumbers.size())).first->second);
        }
        if (drawn.empty()) continue;
        ++rep.groups;
        // Later pages are small, so that a pose first drawn brings few others with it: a quarter
        // of a page's side at 2x and above, as much of the stage below (the pictures are smaller).
        const int laterSide = std::max(128, int(o.page / 4 * std::min(1.0, scale / 2)));
        const Packing placed = g.later ? packRects(sizes, laterSide, clips) : packRects(sizes, o.page);
        const int first = int(jobs.size());
        const std::string name = groupName(g);
        for (size_t k = 0; k < placed.pages.size(); ++k) {
            PageJob job{fileStem(name) + (g.later ? "-later-" : "-") + std::to_string(k) + ".png", placed.pages[k],
                        kGutter, {}};
            if (job.size.w > o.page || job.size.h > o.page) {
                job.gutter = 0;  // a picture's own page
                job.size = {job.size.w - 2 * kGutter, job.size.h - 2 * kGutter};
            }
            index["pages"].push_back(
                {{"file", job.file}, {"w", job.size.w}, {"h", job.size.h}, {"group", name}, {"later", g.later}});
            jobs.push_back(std::move(job));
        }
        for (size_t k = 0; k < drawn.size(); ++k) {
            const auto& r = *rasters[drawn[k]];
            const Spot at = placed.spots[k];
            const int gut = jobs[size_t(first + at.page)].gutter;
            nlohmann::json place = {first + at.page, at.x + gut, at.y + gut, r.w, r.h, r.x0, r.y0, r.fullW, r.fullH};
            if (!r.pieces.empty()) {
                // Its packed pixels' size, then each piece: x, y, w, h in the kept box, tx, ty in
                // the packed pixels, and 1 for a column.
                nlohmann::json cut = {r.texW, r.texH};
                for (const auto& p : r.pieces)
                    for (int v : {p.x, p.y, p.w, p.h, p.tx, p.ty, int(p.column)}) cut.push_back(v);
                place.push_back(std::move(cut));
            }
            index["pictures"][s.items[drawn[k]].key] = std::move(place);
            jobs[size_t(first + at.page)].pictures.push_back({std::move(rasters[drawn[k]]), at});
        }
    }

    // The largest pages first, for the same reason as the pictures.
    std::vector<size_t> pageOrder(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) pageOrder[i] = i;
    std::stable_sort(pageOrder.begin(), pageOrder.end(), [&](size_t a, size_t b) {
        return (long long)jobs[a].size.w * jobs[a].size.h > (long long)jobs[b].size.w * jobs[b].size.h;
    });
    std::vector<std::uintmax_t> bytes(jobs.size());
    parallelFor(jobs.size(), threads, [&](size_t k) {
        PageJob& job = jobs[pageOrder[k]];
        std::string png;
        {
            const std::vector<uint32_t> px = compose(job);
            job.pictures.clear();  // each raster is on one page only: done with
            png = encodePng(px.data(), job.size.w, job.size.h, o.level);
        }
        writeFile(folder + job.file, png);
        bytes[pageOrder[k]] = png.size();
    });
    // Pages an earlier pack left that this one has not made go.
    std::set<std::string> made;
    for (const PageJob& j : jobs) {
        made.insert(j.file);
        rep.megapixels += double(j.size.w) * j.size.h / 1e6;
    }
    std::vector<fs::path> stale;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".png" && !made.count(e.path().filename().string())) stale.push_back(e.path());
    for (const fs::path& p : stale) fs::remove(p, ec);
    for (auto b : bytes) rep.bytes += b;
    rep.pages = int(jobs.size());
    // Written last, under its own name at once: a pack cut short leaves no index.
    writeFile(folder + "index.json.part", index.dump());
    fs::rename(folder + "index.json.part", folder + "index.json", ec);
    if (ec) throw PackError(folder + "index.json: cannot be written: " + ec.message());
    rep.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return rep;
}

}  // namespace

std::string scaleFolder(double scale) {
    char b[32];
    std::snprintf(b, sizeof b, "%gx", scale);
    return b;
}

std::vector<ScaleReport> packAssets(const PackOptions& o) {
    if (o.scales.empty()) throw PackError("no scale to pack");
    for (double s : o.scales)
        if (!(s > 0 && s <= 8)) throw PackError("scale " + std::to_string(s) + " is not between 0 and 8");
    if (o.page < 64 || o.page > 8192) throw PackError("page side " + std::to_string(o.page) + " is not between 64 and 8192");
    Sources s = readSources(o, o.assets);
    if (s.anySvg && !plat::RuntimeLibrary("librsvg-2.so.2").loaded())
        throw PackError("librsvg-2.so.2 cannot be loaded: the pictures cannot be drawn");
    std::vector<ScaleReport> out;
    for (double scale : o.scales) out.push_back(packScale(o, s, scale));
    return out;
}

}  // namespace romp::pack
