/*
 * Supplies the network settings as strings, reading the environment anew on each call and falling
 * back to the values compiled in.
 */
#include "app/WebSettings.h"

#include <cstdlib>

#ifndef ROMP_SITE_HOST
#define ROMP_SITE_HOST "http://www.studio-mirou.example"
#endif
#ifndef ROMP_PROBE_URL
#define ROMP_PROBE_URL "http://google.com/"
#endif
#ifndef ROMP_CATALOGUE_TOKEN
#define ROMP_CATALOGUE_TOKEN "4b1e9c07f3a2d8e65c0b7a9f12e4d3c8"
#endif

namespace romp {

namespace {
std::string setting(const char* variable, const char* builtIn) {
    // A variable that is set but empty counts as unset.
    const char* v = std::getenv(variable);
    return v && *v ? v : builtIn;
}
}  // namespace

std::string siteHost() {
    // Two trailing slashes are both removed; the other settings are returned unchanged.
    std::string h = setting("ROMP_SITE_HOST", ROMP_SITE_HOST);
    while (!h.empty() && h.back() == '/') h.pop_back();
    return h;
}

std::string probeAddress() { return setting("ROMP_PROBE_URL", ROMP_PROBE_URL); }

std::string catalogueToken() { return setting("ROMP_CATALOGUE_TOKEN", ROMP_CATALOGUE_TOKEN); }

}  // namespace romp
