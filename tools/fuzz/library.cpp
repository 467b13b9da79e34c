// Fuzzing the artwork library's reader: any bytes are a library or one error, never a crash.
// The reader is driven as Library::parse drives it, without the rest of the library's code.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/library.h"
#include "platform/library_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    plat::Library lib;
    plat::LibraryReader reader(lib, "/nonexistent/");
    try {
        nlohmann::json::sax_parse(text, &reader);
        reader.finish();
    } catch (const std::exception&) {
        // Refused with a message: what a bad library must give.
    }
    return 0;
}
