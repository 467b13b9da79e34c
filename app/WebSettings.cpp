#include "app/WebSettings.h"

#include <cstdlib>

// The build's settings (cmake/settings.cmake), for the desktop and the page alike.
#if !defined(ROMP_SITE_HOST) || !defined(ROMP_PROBE_URL) || !defined(ROMP_CATALOGUE_TOKEN)
#error "ROMP_SITE_HOST, ROMP_PROBE_URL and ROMP_CATALOGUE_TOKEN come from cmake/settings.cmake"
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

std::string catalogueToken() { return setting("ROMP_CATALOGUE_TOKEN", ROMP_CATALOGUE_TOKEN); }

}  // namespace romp
