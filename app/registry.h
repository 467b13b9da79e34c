// The one place that maps symbol names to the toy's classes.
#pragma once
#include "platform/library.h"

namespace romp {
void registerClasses(plat::ClassRegistry& registry);
}
