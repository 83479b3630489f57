// Folder paths: the output folder "_outData/" that loading an archive as the unpack does makes
// sure of, making every folder along a path, joining a folder and a name, a path's file name, and
// the path of the file behind a link.
#pragma once

#include <string>
#include <string_view>

namespace databin {

// Every command writes below this directory of the current working directory.
inline const std::string kOutputDir = "_outData/";

// Creates every directory along `path` ("a/b/c/" gives a/, a/b/, a/b/c/), separators being the
// system's (platform::isPathSeparator: a backslash only on Windows). True when something exists
// at `path` afterwards.
bool makeDirs(const std::string& path);

// Joins a folder as the user typed it and a file name: a separator is put between them unless
// the folder is empty or ends with one.
std::string joinPath(const std::string& folder, const std::string& name);

// The file name at the end of `path`, after its last '/' or '\\' (either, whatever the system:
// the window's paths are Windows paths, its model's tests run on Linux).
std::string_view fileNameOf(std::string_view path);

// `path` as it is, or the real path of the file it names when its last component is a link:
// files kept beside an archive (its journal, a compaction's new file) lie beside the file
// itself, whichever name reaches it.
std::string pathBehindLink(const std::string& path);

}  // namespace databin
