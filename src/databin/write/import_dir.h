// The folder import: every file of a folder named as the unpack names entries goes back into
// its entry, all in one update of the archive.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace databin {

enum class ImportDirResult {
    Done,        // every changed file replaced its entry, or nothing needed replacing
    FileFailed,  // a file could not be read, or the archive could not be written: it is unchanged
    Refused,     // the archive cannot be read, or the folder's files are not one per entry: unchanged
};

// Puts the files of `dir` (not its subfolders) back into `archivePath`: a file whose bytes are
// its entry's content already is left alone; every other one is compressed as ngpcImport does
// (on `threadCount` threads) and written, in entry order, over its entry's old bytes when those
// end the archive, else after the archive's end so far. All in one update: on any failure the
// archive reads exactly as before. Prints a line per skipped file, per replaced entry and a
// summary, or an error line.
// When `confirm` is given, it is shown the names of the changed files (in entry order, at least
// one) before anything is written, while the archive is held; if it returns false, nothing is
// written or printed further, and the result is Done.
ImportDirResult importDir(const std::string& dir, const std::string& archivePath, unsigned threadCount,
                          const std::function<bool(const std::vector<std::string>& changed)>& confirm = {});

}  // namespace databin
