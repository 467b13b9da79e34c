// romp-pack ASSETS_DIR OUT_DIR SCALE... [--page N] [--level N] [--threads N]
// Packs the pictures of every library at the top of ASSETS_DIR into atlas pages at each SCALE:
// OUT_DIR/<S>x/index.json and its pages (see packer.h). A scale made from the same sources by
// the same packer before is left as it is. Exit status 0 when done, 1 on bad input (one line
// on stderr says which file and why), 2 on a bad command line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/pack/packer.h"

namespace {

const char kUsage[] =
    "usage: romp-pack ASSETS_DIR OUT_DIR SCALE... [--page N] [--level N] [--threads N]\n"
    "  SCALE: 1, 1.5, 2 ...; --page: a page's largest side in pixels (default 2048);\n"
    "  --level: PNG deflate level 1..12 (default 6); --threads: default, the processors usable\n";

int usage(const std::string& why) {
    std::fprintf(stderr, "romp-pack: %s\n%s", why.c_str(), kUsage);
    return 2;
}

bool number(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end != s && *end == '\0';
}

// The packer's own bytes: a rebuilt packer packs again, an unchanged one finds its pages made.
std::string ownIdentity() {
    std::ifstream f("/proc/self/exe", std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    romp::pack::PackOptions o;
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--page" || a == "--level" || a == "--threads") {
            double v = 0;
            if (i + 1 >= argc || !number(argv[i + 1], v) || v != int(v)) return usage(a + " needs a whole number");
            (a == "--page" ? o.page : a == "--level" ? o.level : o.threads) = int(v);
            ++i;
        } else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
            return usage("unknown option " + a);
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() < 3) return usage("ASSETS_DIR, OUT_DIR and at least one SCALE are needed");
    o.assets = plain[0], o.out = plain[1];
    for (size_t i = 2; i < plain.size(); ++i) {
        double s = 0;
        if (!number(plain[i].c_str(), s)) return usage("scale \"" + plain[i] + "\" is not a number");
        o.scales.push_back(s);
    }
    if (o.level < 1 || o.level > 12) return usage("--level is 1..12");
    o.toolIdentity = ownIdentity();
    try {
        for (const auto& r : romp::pack::packAssets(o)) {
            if (r.upToDate)
                std::printf("romp-pack: %s up to date\n", r.folder.c_str());
            else
                std::printf("romp-pack: %s: %d pictures (%d draw nothing) on %d pages of %d groups, %.1f Mpx, %.1f MB, %.1f s\n",
                            r.folder.c_str(), r.pictures, r.undrawn, r.pages, r.groups, r.megapixels, r.bytes / 1e6,
                            r.seconds);
        }
    } catch (const romp::pack::PackError& e) {
        std::fprintf(stderr, "romp-pack: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "romp-pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
