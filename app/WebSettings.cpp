#include "app/WebSettings.h"

#include <cstdlib>

#ifndef ROMP_SITE_HOST
#define ROMP_SITE_HOST "http://www.studio-mirou.example"
#endif
#ifndef ROMP_PROBE_URL
#define ROMP_PROBE_URL "http://google.com/"
#endif

namespace romp {

namespace {
std::string setting(const char* variable, const char* builtIn) {
    const char* v = std::getenv(variable);
    return v && *v ? v : builtIn;
}
}  // namespace

std::string siteHost() {
    std::string h = setting("ROMP_SITE_HOST", ROMP_SITE_HOST);
    while (!h.empty() && h.back() == '/') h.pop_back();
    return h;
}

std::string probeAddress() { return setting("ROMP_PROBE_URL", ROMP_PROBE_URL); }

}  // namespace romp
