#include "app/registry.h"

namespace romp {

void registerClasses(plat::ClassRegistry& registry) { (void)registry; }

}  // namespace romp
