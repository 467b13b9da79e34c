#include "app/WebSettings.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

// The build's settings (cmake/settings.cmake), for the desktop and the page alike.
#if !defined(ROMP_SITE_HOST) || !defined(ROMP_PROBE_URL) || !defined(ROMP_CATALOGUE_TOKEN)
#error "ROMP_SITE_HOST, ROMP_PROBE_URL and ROMP_CATALOGUE_TOKEN come from cmake/settings.cmake"
#endif

namespace romp {

namespace {
// A web address with a host: "http://" or "https://" (any case) and something after it. Anything
// else (a "javascript:" or "file:" address) would let a setting run code or read files once
// handed to the browser.
bool isWebAddress(std::string_view a) {
    auto starts = [&](std::string_view scheme) {
        if (a.size() <= scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != scheme[i]) return false;
        return a[scheme.size()] != '/';
    };
    return starts("http://") || starts("https://");
}

// The environment's value when it is a web address, else the build's when it is one, else none.
std::string address(const char* variable, const char* builtIn) {
    const char* v = std::getenv(variable);
    if (v && isWebAddress(v)) return v;
    return isWebAddress(builtIn) ? builtIn : "";
}

std::string setting(const char* variable, const char* builtIn) {
    // A variable that is set but empty counts as unset.
    const char* v = std::getenv(variable);
    return v && *v ? v : builtIn;
}
}  // namespace

std::string siteHost() {
    std::string h = address("ROMP_SITE_HOST", ROMP_SITE_HOST);
    while (!h.empty() && h.back() == '/') h.pop_back();
    return h;
}

std::string probeAddress() { return address("ROMP_PROBE_URL", ROMP_PROBE_URL); }

std::string catalogueToken() { return setting("ROMP_CATALOGUE_TOKEN", ROMP_CATALOGUE_TOKEN); }

}  // namespace romp
