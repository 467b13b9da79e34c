// Reading the application's data files (libraries, sounds, pictures): regular files only, up
// to a size, so that a FIFO, a device or a file that never ends cannot hang the reader or
// exhaust memory; and data paths kept inside the folder that names them.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace plat {

// Size limits, in bytes, of what the application reads.
constexpr std::size_t kLibraryFileLimit = std::size_t{64} << 20;
constexpr std::size_t kSoundFileLimit = std::size_t{8} << 20;
constexpr std::size_t kPictureFileLimit = std::size_t{16} << 20;

// Reads all of `path` into `out`. False, with `error` saying why ("is not a regular file",
// "is larger than N bytes", "cannot be read"), for anything else; never blocks on a FIFO.
bool readDataFile(const std::string& path, std::size_t limit, std::string& out, std::string* error = nullptr);

// Whether `path` is a regular file of at most `limit` bytes (for readers that open it themselves).
bool isDataFile(const std::string& path, std::size_t limit);

// `dir` + `relative` when `relative` names something inside `dir`; nullopt for an absolute
// path, or one whose ".." parts climb out of it. `dir` ends in '/' or is empty.
std::optional<std::string> insideFolder(const std::string& dir, const std::string& relative);

}  // namespace plat
