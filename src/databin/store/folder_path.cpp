// Making the folders along a path, and joining a folder and a name.
#include "databin/store/folder_path.h"

#include "platform/file.h"

namespace databin {

bool makeDirs(const std::string& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!platform::isPathSeparator(path[i])) continue;
        // The prefix keeps its separator, so a leading "/" is tested as "/" and not as an empty
        // path.
        const std::string prefix = path.substr(0, i + 1);
        // A failed creation does not stop the loop; the check at the end alone decides the result.
        if (!platform::pathExists(prefix)) (void)platform::createDirectory(prefix);
    }
    if (!platform::pathExists(path)) (void)platform::createDirectory(path);
    return platform::pathExists(path);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || platform::isPathSeparator(folder.back())) return folder + name;
    return folder + '/' + name;
}

std::string_view fileNameOf(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    // A path ending in a separator gives an empty name. The view points into the caller's
    // characters, so it must not outlive them.
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string pathBehindLink(const std::string& path) {
    return platform::pathKindOf(path) == platform::PathKind::Link ? platform::realPathOf(path) : path;
}

}  // namespace databin
