#include "app/RefsANDROID.h"

namespace romp {

namespace {
// ROMP_STORE_AMAZON / ROMP_STORE_VTECH come from the CMake option ROMP_STORE; the general
// Android store is the default.
RefsANDROID g_flags = RefsANDROID::ofBuild();
}  // namespace

RefsANDROID RefsANDROID::ofBuild() {
    RefsANDROID r;
#if defined(ROMP_STORE_AMAZON)
    r.isANDROID = false;
    r.isAMAZON = true;
#elif defined(ROMP_STORE_VTECH)
    r.isANDROID = false;
    r.isVTECH = true;
#endif
    return r;
}

const RefsANDROID& storeFlags() { return g_flags; }
void setStoreFlags(const RefsANDROID& flags) { g_flags = flags; }

}  // namespace romp
