// romp-pack on a small library of two screens: where each picture goes, that its pixels on
// the page are the toy's own raster of it with a gutter of its edge round it, that the pages
// keep to their size and the index to its format, that a second pack with nothing changed
// makes nothing, and that bad input stops the packer with one line naming the file.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/library.h"
#include "temp_dir.h"
#include "tools/pack/packer.h"
#include "tools/pack/rect_pack.h"

namespace fs = std::filesystem;
using romp::pack::PackError;
using romp::pack::PackOptions;
using romp::testing::TempDir;

namespace {

constexpr int kPage = 128;

struct Box {
    int x0, y0, x1, y1;
};
struct Picture {
    const char* id;
    std::vector<const char*> screens;  // the screens placing it; none: code makes it
    int w, h;
    std::optional<Box> drawn;  // none: an SVG that draws nothing
    bool later = false;        // placed on its screen clip's second frame: not shown as it comes in
    std::vector<const char*> laterOn = {};  // the same on these of its screens only
    bool onLaterPage() const { return later || !laterOn.empty(); }
};
// "B" alone (b_small) is too small for pages of its own: it joins "A+B", whose pages are there
// whenever B shows; so does A's one later picture (a_pose) join the later pages of "A+B" at 1x,
// where it is small. b_huge is wider than a page at every scale; a_wide is as wide as a page at
// 1x, too wide with its gutter: both get pages of their own, of their size, without a gutter.
const std::vector<Picture> kPictures = {
    {"a_big", {"A"}, 60, 50, Box{6, 5, 54, 45}},
    {"a_full", {"A"}, 30, 20, Box{0, 0, 30, 20}},  // drawn to its edges: no transparent margin
    {"a_wide", {"A"}, kPage, 30, Box{0, 0, kPage, 30}},
    {"nothing", {"A"}, 20, 20, std::nullopt},
    {"b_small", {"B"}, 12, 10, Box{2, 2, 10, 8}},
    {"shared", {"A", "B"}, 40, 40, Box{2, 2, 38, 38}},
    {"b_huge", {"A", "B"}, 150, 20, Box{0, 0, 150, 20}},
    {"effect", {}, 36, 36, Box{3, 3, 33, 33}, true},  // made by code when it plays: a later page
    {"a_pose", {"A"}, 24, 24, Box{2, 2, 22, 22}, true},
    // Shown as B comes in, later on A: on a later page of both, not on a page A always holds.
    {"b_pose", {"A", "B"}, 24, 24, Box{2, 2, 22, 22}, false, {"A"}},
};
const std::map<std::string, std::string> kGroupOf = {{"a_big", "A"},      {"a_full", "A"},      {"a_wide", "A"},       {"b_small", "A+B"},
                                                     {"shared", "A+B"},   {"b_huge", "A+B"},    {"effect", "any"},
                                                     {"a_pose", "A"},     {"b_pose", "A+B"}};

// Two colours side by side, so that a picture's edges differ from one another.
std::string svg(const Picture& p) {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(p.w) + "\" height=\"" +
                    std::to_string(p.h) + "\" viewBox=\"0 0 " + std::to_string(p.w) + " " + std::to_string(p.h) + "\">";
    if (p.drawn) {
        const Box& b = *p.drawn;
        int mid = (b.x0 + b.x1) / 2;
        auto rect = [&](int x0, int x1, const char* fill) {
            s += "<rect x=\"" + std::to_string(x0) + "\" y=\"" + std::to_string(b.y0) + "\" width=\"" + std::to_string(x1 - x0) +
                 "\" height=\"" + std::to_string(b.y1 - b.y0) + "\" fill=\"" + fill + "\"/>";
        };
        rect(b.x0, mid, "#d03a2a"), rect(mid, b.x1, "#2a7ad0");
    }
    return s + "</svg>";
}

// The library: root frames 1-10 are screen A, 11-20 screen B.
nlohmann::json library(const std::vector<Picture>& pictures) {
    nlohmann::json symbols = {{"Root", {{"frames", 20}, {"labels", {{"A", 1}, {"B", 11}}}, {"layers", nlohmann::json::array()}}}};
    nlohmann::json pics = nlohmann::json::object();
    for (const char* screen : {"A", "B"}) {
        nlohmann::json layers = nlohmann::json::array();
        for (const Picture& p : pictures)
            for (const char* s : p.screens)
                if (std::string(s) == screen) {
                    const bool later = p.later || std::any_of(p.laterOn.begin(), p.laterOn.end(),
                                                              [&](const char* n) { return std::string(n) == screen; });
                    layers.push_back({{"picture", p.id}, {"from", later ? 2 : 1}, {"to", 2}, {"keys", {{{"frame", later ? 2 : 1}}}}});
                }
        symbols[std::string("Screen") + screen] = {{"frames", 2}, {"layers", layers}};
        const int from = screen[0] == 'A' ? 1 : 11;
        symbols["Root"]["layers"].push_back(
            {{"symbol", std::string("Screen") + screen}, {"from", from}, {"to", from + 9}, {"keys", {{{"frame", from}}}}});
    }
    for (const Picture& p : pictures)
        pics[p.id] = {{"file", std::string("pictures/") + p.id + ".svg"}, {"width", p.w}, {"height", p.h}};
    return {{"format", "romp-library/1"}, {"root", "Root"}, {"symbols", symbols}, {"pictures", pics}};
}

void writeFixture(const TempDir& dir) {
    for (const Picture& p : kPictures) dir.write(std::string("pictures/") + p.id + ".svg", svg(p));
    dir.write("library.json", library(kPictures).dump());
    dir.write("contract.json", R"({"format": "romp-contract/1", "classes": {}})");  // not a library: left alone
}

struct Decoded {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xAABBGGRR
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// A page as the toy's image loader reads it.
Decoded decode(const std::string& file) {
    Decoded d;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return d;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    d.w = s->w, d.h = s->h;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
        d.px.insert(d.px.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return d;
}

nlohmann::json readIndex(const fs::path& folder) {
    std::string text;
    EXPECT_TRUE(plat::readDataFile((folder / "index.json").string(), 1 << 20, text));
    return nlohmann::json::parse(text);
}

PackOptions options(const TempDir& in, const TempDir& out, std::vector<double> scales) {
    PackOptions o;
    o.assets = in.dir(), o.out = out.dir(), o.scales = std::move(scales), o.page = kPage, o.threads = 3;
    o.toolIdentity = "test";
    return o;
}

TEST(Pack, PicturesOnTheirScreensPagesAsTheToyRastersThem) {
    TempDir in("romp-pack-in"), out("romp-pack-out");
    writeFixture(in);
    auto reports = romp::pack::packAssets(options(in, out, {1, 2}));
    ASSERT_EQ(reports.size(), 2u);
    auto lib = plat::Library::load(in.dir() + "library.json");
    for (const auto& rep : reports) {
        SCOPED_TRACE(rep.folder);
        EXPECT_FALSE(rep.upToDate);
        EXPECT_EQ(fs::path(rep.folder).filename(), rep.scale == 1 ? "1x" : "2x");
        nlohmann::json index = readIndex(rep.folder);
        EXPECT_EQ(index["format"], "romp-atlas/1");
        EXPECT_EQ(index["scale"], rep.scale);
        std::vector<Decoded> pages;
        for (const auto& p : index["pages"]) {
            const std::string file = p["file"];
            EXPECT_EQ(file.find('/'), std::string::npos) << file << ": named from the index's folder";
            pages.push_back(decode(rep.folder + "/" + file));
            EXPECT_EQ(pages.back().w, p["w"]) << file;
            EXPECT_EQ(pages.back().h, p["h"]) << file;
        }
        ASSERT_EQ(index["pictures"].size(), kPictures.size());
        std::map<int, std::vector<std::array<int, 4>>> taken;  // each page's boxes, gutters included
        for (const Picture& pic : kPictures) {
            SCOPED_TRACE(pic.id);
            const auto& v = index["pictures"][std::string("pictures/") + pic.id + ".svg"];
            ASSERT_TRUE(v.is_array() && v.size() == 9u);
            const int page = v[0], x = v[1], y = v[2], w = v[3], h = v[4];
            // Where the toy's rasteriser puts it: the same crop of the same whole raster.
            auto asset = lib->pictures().at(pic.id);
            asset->tileSide = 0;
            auto r = asset->raster(rep.scale);
            EXPECT_EQ((std::array<int, 4>{v[5], v[6], v[7], v[8]}), (std::array<int, 4>{r->x0, r->y0, r->fullW, r->fullH}));
            if (!pic.drawn) {
                EXPECT_EQ(page, -1);
                EXPECT_EQ(w * h, 0);
                continue;
            }
            ASSERT_TRUE(r->ok());
            EXPECT_EQ(w, r->w);
            EXPECT_EQ(h, r->h);
            ASSERT_GE(page, 0);
            ASSERT_LT(page, int(pages.size()));
            EXPECT_EQ(index["pages"][page]["group"], pic.id == std::string("a_pose") && rep.scale == 1 ? "A+B" : kGroupOf.at(pic.id));
            // What a screen shows only later is on pages of its own, made when first drawn.
            EXPECT_EQ(index["pages"][page]["later"], pic.onLaterPage());
            const Decoded& px = pages[size_t(page)];
            if (w + 2 > kPage || h + 2 > kPage) {
                // Its own page, of its size: the texture's edge stands for the gutter.
                EXPECT_EQ((std::array<int, 4>{x, y, px.w, px.h}), (std::array<int, 4>{0, 0, w, h}));
                ASSERT_TRUE(px.w == w && px.h == h);
            } else {
                ASSERT_TRUE(x >= 1 && y >= 1 && x + w + 1 <= px.w && y + h + 1 <= px.h) << "inside its page with its gutter";
            }
            // Pixel for pixel the raster, transparent margins with their bled colour included;
            // the gutter repeats the nearest edge pixel, corners too.
            const int g = x == 0 && y == 0 ? 0 : 1;
            int wrong = 0, wrongGutter = 0;
            for (int gy = -g; gy < h + g; ++gy)
                for (int gx = -g; gx < w + g; ++gx) {
                    uint32_t want = r->rgba[size_t(std::clamp(gy, 0, h - 1)) * size_t(w) + size_t(std::clamp(gx, 0, w - 1))];
                    bool inGutter = gx < 0 || gy < 0 || gx == w || gy == h;
                    if (px.at(x + gx, y + gy) != want) ++(inGutter ? wrongGutter : wrong);
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(wrongGutter, 0);
            for (const auto& b : taken[page])
                EXPECT_FALSE(x - g < b[0] + b[2] && b[0] < x + w + g && y - g < b[1] + b[3] && b[1] < y + h + g) << "overlaps";
            taken[page].push_back({x - g, y - g, w + 2 * g, h + 2 * g});
        }
        // Pages keep within the side, but for a picture larger than that alone on one of its size.
        for (size_t p = 0; p < pages.size(); ++p) {
            if (pages[p].w <= kPage && pages[p].h <= kPage) continue;
            ASSERT_EQ(taken[int(p)].size(), 1u) << "page " << p;
            EXPECT_EQ(taken[int(p)][0], (std::array<int, 4>{0, 0, pages[p].w, pages[p].h}));
        }
    }
}

// Short pictures fill the room beside a tall one: rows as high as their tallest would leave it
// empty and start a second page. One clip's frames stay on one page.
TEST(Pack, RectanglesFillTheRoomBesideTallOnes) {
    using romp::pack::Size;
    struct Case {
        std::vector<Size> sizes;
        int side;
        int pages;
        Size first;  // the first page's used size
        std::vector<int> units = {};  // sizes of a unit (one clip's frames) share a page
    };
    const Case cases[] = {
        {{{100, 200}, {50, 50}, {50, 50}, {50, 50}, {50, 50}, {50, 50}, {50, 50}, {50, 50}, {50, 50}}, 200, 1, {200, 200}},
        {{{120, 80}, {80, 40}, {40, 40}, {40, 40}}, 200, 1, {200, 80}},
        {{{300, 20}, {60, 60}, {60, 60}}, 200, 2, {120, 60}},  // the wide one alone on its own page
        {{{150, 150}, {150, 150}}, 200, 2, {150, 150}},
        // Alone, the two short ones would go below the wide one and the square on a page after.
        {{{100, 60}, {50, 40}, {50, 40}, {50, 50}}, 100, 2, {100, 60}, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const romp::pack::Packing p = romp::pack::packRects(c.sizes, c.side, c.units);
        ASSERT_EQ(p.pages.size(), size_t(c.pages));
        EXPECT_EQ(p.pages[0].w, c.first.w);
        EXPECT_EQ(p.pages[0].h, c.first.h);
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            const auto& a = p.spots[i];
            const Size sa = c.sizes[i];
            EXPECT_LE(a.x + sa.w, p.pages[a.page].w);
            EXPECT_LE(a.y + sa.h, p.pages[a.page].h);
            for (size_t j = 0; j < i; ++j) {
                const auto& b = p.spots[j];
                const Size sb = c.sizes[j];
                if (!c.units.empty() && c.units[i] == c.units[j]) {
                    EXPECT_EQ(a.page, b.page) << i << " and " << j;
                }
                EXPECT_FALSE(a.page == b.page && a.x < b.x + sb.w && b.x < a.x + sa.w && a.y < b.y + sb.h && b.y < a.y + sa.h)
                    << i << " overlaps " << j;
            }
        }
    }
}

TEST(Pack, PacksAgainOnlyWhatChanged) {
    TempDir in("romp-pack-in"), out("romp-pack-out");
    writeFixture(in);
    romp::pack::packAssets(options(in, out, {1}));
    const std::string before = readIndex(out / "1x").dump();
    EXPECT_TRUE(romp::pack::packAssets(options(in, out, {1}))[0].upToDate);
    // A picture changed: packed again, and the pages of an earlier pack that are no longer made go.
    Picture bigger = kPictures[0];
    bigger.drawn = Box{1, 1, 59, 49};
    in.write("pictures/a_big.svg", svg(bigger));
    in.write("library.json", library({bigger}).dump());
    auto rep = romp::pack::packAssets(options(in, out, {1}))[0];
    EXPECT_FALSE(rep.upToDate);
    nlohmann::json index = readIndex(out / "1x");
    EXPECT_NE(index.dump(), before);
    EXPECT_EQ(index["pictures"]["pictures/a_big.svg"][3], 60);
    size_t pngs = 0;
    for (const auto& e : fs::directory_iterator(out / "1x")) pngs += e.path().extension() == ".png";
    EXPECT_EQ(pngs, index["pages"].size());
}

// Bad input: one error naming the file and what is wrong.
TEST(Pack, BadInputSaysWhichFileAndWhy) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> spoil;
        std::vector<const char*> said;
    };
    const std::vector<Case> cases = {
        {"a picture missing", [](const TempDir& d) { fs::remove(d / "pictures/shared.svg"); }, {"library.json", "pictures/shared.svg", "missing"}},
        {"a picture that is a folder", [](const TempDir& d) { fs::remove(d / "pictures/shared.svg"), fs::create_directory(d / "pictures/shared.svg"); },
         {"pictures/shared.svg", "not a regular file"}},
        {"a library that is not JSON", [](const TempDir& d) { d.write("library.json", "{\"format\": \"romp-lib"); }, {"library.json", "not JSON"}},
        {"a library that is not valid", [](const TempDir& d) { d.write("library.json", R"({"format": "romp-library/1", "pictures": {"x": {"width": 3}}})"); },
         {"library.json", "\"file\" is missing"}},
        {"no library", [](const TempDir& d) { fs::remove(d / "library.json"); }, {"no library"}},
        {"no assets folder", [](const TempDir& d) { fs::remove_all(d.path()); }, {"not a folder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir in("romp-pack-in"), out("romp-pack-out");
        writeFixture(in);
        c.spoil(in);
        try {
            romp::pack::packAssets(options(in, out, {1}));
            ADD_FAILURE() << "packed";
        } catch (const PackError& e) {
            const std::string msg = e.what();
            for (const char* s : c.said) EXPECT_NE(msg.find(s), std::string::npos) << msg;
            EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
        }
        EXPECT_FALSE(fs::exists(out / "1x" / "index.json"));
    }
}

// The command: status 1 and one line on bad input, 2 on a bad command line, 0 when packed.
TEST(Pack, CommandExitStatus) {
    TempDir in("romp-pack-in"), out("romp-pack-out");
    writeFixture(in);
    auto run = [](const std::string& args, std::string& said) {
        std::FILE* p = ::popen((std::string(ROMP_PACK_EXE) + " " + args + " 2>&1").c_str(), "r");
        said.clear();
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) said += buf;
        int st = ::pclose(p);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    std::string said;
    EXPECT_EQ(run(in.dir() + " " + out.dir() + " 1 1.5 --page 256", said), 0) << said;
    EXPECT_TRUE(fs::exists(out / "1.5x" / "index.json")) << said;
    EXPECT_EQ(run(in.dir() + " " + out.dir() + " 1 1.5 --page 256", said), 0) << said;
    EXPECT_NE(said.find("up to date"), std::string::npos) << said;
    fs::remove(in / "pictures/a_full.svg");
    EXPECT_EQ(run(in.dir() + " " + out.dir() + " 1", said), 1);
    EXPECT_EQ(said.rfind("romp-pack: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("a_full.svg"), std::string::npos) << said;
    in.write("pictures/a_full.svg", svg(kPictures[1]));
    // A command line it cannot take (2), a scale it does not pack (1).
    for (auto [args, status] : std::vector<std::pair<const char*, int>>{
             {"", 2}, {" x", 2}, {" 1 --page", 2}, {" --page 12x 1", 2}, {" 1 --frobnicate", 2}, {" 0", 1}})
        EXPECT_EQ(run(in.dir() + " " + out.dir() + args, said), status) << args << ": " << said;
}

}  // namespace
