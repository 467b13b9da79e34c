#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

namespace plat {

namespace {

std::string tooLarge(std::size_t limit) { return "is larger than " + std::to_string(limit) + " bytes"; }

}  // namespace

bool readDataFile(const std::string& path, std::size_t limit, std::string& out, std::string* error) {
    out.clear();
    // The failure returns below go through this, so out ends up empty even after a partial read.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        out.clear();
        return false;
    };
    // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail("cannot be read");
    // Closes the descriptor on each way out, an exception from a resize included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail("cannot be read");
    if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
    if (std::size_t(st.st_size) > limit) return fail(tooLarge(limit));
    // The size is only a hint (a file may grow while read): reading stops one byte past the limit.
    out.resize(std::size_t(st.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        // The buffer is full but the end is not reached: double it, capped at limit + 1. With a
        // limit of 10 and a file first seen as 3 bytes, the sizes run 4, 8, 11, and a full 11 is
        // refused.
        if (used == out.size()) {
            if (out.size() > limit) return fail(tooLarge(limit));
            out.resize(std::min(limit + 1, out.size() * 2));
        }
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot be read");
        if (n == 0) break;
        used += std::size_t(n);
    }
    if (used > limit) return fail(tooLarge(limit));
    out.resize(used);
    return true;
}

bool isDataFile(const std::string& path, std::size_t limit) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) <= limit;
}

std::optional<std::string> insideFolder(const std::string& dir, const std::string& relative) {
    // Most names are plain ("pictures/a.svg"): no empty, "." or ".." part, nothing to normalise.
    // Atlas indexes name hundreds, which the slow path below took a phone's start tens of ms over.
    bool plain = !relative.empty() && relative.front() != '/' && relative.back() != '/';
    for (size_t at = 0; plain && at < relative.size();) {
        size_t end = relative.find('/', at);
        if (end == std::string::npos) end = relative.size();
        const std::string_view part(relative.data() + at, end - at);
        plain = !part.empty() && part != "." && part != "..";
        at = end + 1;
    }
    if (plain) return dir + relative;
    std::filesystem::path p(relative);
    if (relative.empty() || p.has_root_path()) return std::nullopt;
    std::filesystem::path n = p.lexically_normal();
    if (n.empty() || *n.begin() == "..") return std::nullopt;
    return dir + n.generic_string();
}

}  // namespace plat
