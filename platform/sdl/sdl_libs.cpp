/*
 * Fills two tables of function pointers and turns surfaces into PNG files. Each table is built in
 * the initialiser of a function-local static, so concurrent first callers wait for one build and
 * later ones just read it. savePng takes the encoder from the image table, lets it write into a
 * growable string through a hand-made SDL stream, then copies that string to disk with system
 * calls. The target is opened only after encoding has succeeded, so a failed encode leaves an
 * existing file as it was.
 */
#include "platform/sdl/sdl_libs.h"

#include "platform/dynlib.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

#ifdef __EMSCRIPTEN__
// The browser has no shared libraries: both are linked in.
#define ROMP_STATIC(name) a.name = &::name;
const MixerApi& mixerApi() {
    static const MixerApi api = [] {
        MixerApi a;
        ROMP_MIXER_FUNCTIONS(ROMP_STATIC)
        a.ok = true;
        return a;
    }();
    return api;
}

const ImageApi& imageApi() {
    static const ImageApi api = [] {
        ImageApi a;
        ROMP_IMAGE_FUNCTIONS(ROMP_STATIC)
        a.ok = true;
        return a;
    }();
    return api;
}
#undef ROMP_STATIC
#else
// bind comes before `&& a.ok` so that every name is looked up even after one has failed; a single
// missing function still leaves ok false for the whole table.
#define ROMP_LOOKUP(name) a.ok = lib.bind(a.name, #name) && a.ok;

const MixerApi& mixerApi() {
    static const MixerApi api = [] {
        MixerApi a;
        // The pointers in the table outlive this local object, so the library has to stay loaded
        // after it is destroyed.
        const RuntimeLibrary lib("libSDL2_mixer-2.0.so.0");
        a.ok = lib.loaded();
        ROMP_MIXER_FUNCTIONS(ROMP_LOOKUP)
        if (!a.ok) SDL_Log("cannot load SDL_mixer: sound stays silent");
        return a;
    }();
    return api;
}

const ImageApi& imageApi() {
    static const ImageApi api = [] {
        ImageApi a;
        const RuntimeLibrary lib("libSDL2_image-2.0.so.0");
        a.ok = lib.loaded();
        ROMP_IMAGE_FUNCTIONS(ROMP_LOOKUP)
        if (!a.ok) SDL_Log("cannot load SDL_image: no PNG files are written");
        return a;
    }();
    return api;
}

#undef ROMP_LOOKUP
#endif

namespace {

// SDL_image's own file writing does not report a failed write: the PNG is made in memory and
// written here, where every error counts.
struct MemorySink {
    std::string bytes;
    std::size_t pos = 0;

    static MemorySink& of(SDL_RWops* rw) { return *static_cast<MemorySink*>(rw->hidden.unknown.data1); }
    static Sint64 size(SDL_RWops* rw) { return Sint64(of(rw).bytes.size()); }
    static Sint64 seek(SDL_RWops* rw, Sint64 offset, int whence) {
        MemorySink& m = of(rw);
        Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(m.pos) : Sint64(m.bytes.size());
        if (base + offset < 0) return -1;
        m.pos = std::size_t(base + offset);
        return Sint64(m.pos);
    }
    static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
    static size_t write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
        MemorySink& m = of(rw);
        std::size_t n = size * count;
        // Grows only past the end: with 10 bytes held, 4 bytes written at position 8 make 12, the
        // last two old ones overwritten. A gap left by seeking beyond the end is filled with
        // zeros.
        if (m.bytes.size() < m.pos + n) m.bytes.resize(m.pos + n);
        std::memcpy(m.bytes.data() + m.pos, data, n);
        m.pos += n;
        return count;
    }
    static int close(SDL_RWops* rw) {
        // Frees the stream alone; the sink is savePng's local, so its bytes can still be read
        // after the close.
        SDL_FreeRW(rw);
        return 0;
    }
};

bool writeAll(const std::string& file, const std::string& bytes) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the bytes, and the loop goes on from there; one that takes
        // none counts as failure, or the loop might never end.
        ok = n > 0;
        if (ok) done += std::size_t(n);
    }
    // close stands first so that the descriptor is released even after a failed write.
    return ::close(fd) == 0 && ok;
}

}  // namespace

bool savePng(SDL_Surface* surface, const std::string& file) {
    const ImageApi& img = imageApi();
    if (!img.ok || !surface) return false;
    MemorySink sink;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &sink;
    rw->size = &MemorySink::size;
    rw->seek = &MemorySink::seek;
    rw->read = &MemorySink::read;
    rw->write = &MemorySink::write;
    rw->close = &MemorySink::close;
    // freedst = 1: SDL_image closes (and so frees) the stream whether or not it succeeds.
    if (img.IMG_SavePNG_RW(surface, rw, 1) != 0) return false;
    return !sink.bytes.empty() && writeAll(file, sink.bytes);
}

}  // namespace plat
