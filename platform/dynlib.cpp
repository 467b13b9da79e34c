/*
 * Opens a library and looks up its functions, reporting failure as null.
 */
#include "dynlib.h"

#include <dlfcn.h>

namespace plat {

RuntimeLibrary::RuntimeLibrary(const char* file) : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}

// A null handle can equal RTLD_DEFAULT, making dlsym search the global scope instead.
void* RuntimeLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace plat
