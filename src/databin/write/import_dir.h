// The folder import: every file of a folder named as the unpack names entries goes back into
// its entry, all in one update of the archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace databin {

enum class ImportDirResult {
    Done,        // every changed file replaced its entry, or nothing needed replacing
    FileFailed,  // a file could not be read, or the archive could not be written: it is unchanged
    Refused,     // the archive cannot be read, or the folder's files are not one per entry: unchanged
};

// The entry number a file name of the unpack's scheme gives: `NNNN.dat`, `NNNNN_name.TMC` or
// `NNNNN_name.TMCL`, or of an extract's names by kind, `NNNN.EXT` with a kind's extension
// (`0123.dds`); the leading decimal digits (any count) being the number; numbers beyond
// 32 bits come out as 2^32. Nothing for any other name.
std::optional<std::uint64_t> entryNumberOfName(std::string_view name);

// Puts the files of `dir` (not its subfolders) back into `archivePath`: a file whose bytes are
// its entry's content already is left alone; every other one is compressed as ngpcImport does
// (on `threadCount` threads) and written, in entry order, over its entry's old bytes when those
// end the archive, else after the archive's end so far. All in one update: on any failure the
// archive reads exactly as before. Prints a line per skipped file, per replaced entry and a
// summary, or an error line.
ImportDirResult importDir(const std::string& dir, const std::string& archivePath, unsigned threadCount);

}  // namespace databin
