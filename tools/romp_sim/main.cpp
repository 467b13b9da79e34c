// romp-sim: the whole toy, headless, driven by a script (see README.md).
#include "app/RefsANDROID.h"
#include "app/registry.h"
#include "tools/romp_sim/sim.h"

int main(int argc, char** argv) {
    romp::registerClasses(plat::classes());
    // The application's files sit next to the executable, as for the app itself.
    return romp::sim::main(argc, argv, romp::sim::executableDir() + "/assets/library.json", [](const std::string& name) {
        romp::RefsANDROID r;
        r.isANDROID = name == "android";
        r.isAMAZON = name == "amazon";
        r.isVTECH = name == "vtech";
        if (!r.isANDROID && !r.isAMAZON && !r.isVTECH) return false;
        romp::setStoreFlags(r);
        return true;
    });
}
