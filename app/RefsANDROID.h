// The store flags: which store the build was made for, fixed at build time (ROMP_STORE).
#pragma once

namespace romp {

struct RefsANDROID {
    bool isIOS = false;
    bool isANDROID = true;
    bool isAMAZON = false;
    bool isSAMSUNG = false;
    bool isTSTORE = false;
    bool isMEEP = false;
    bool isKURIO = false;
    bool isVTECH = false;
    bool isKFTU = true;

    // The flags of the store this build was made for.
    static RefsANDROID ofBuild();
};

// The flags the toy reads: the build's, unless a test harness stands in for another store's
// build before the toy starts.
const RefsANDROID& storeFlags();
void setStoreFlags(const RefsANDROID& flags);

}  // namespace romp
