// Making the folders along a path, and joining a folder and a name.
#include "databin/store/folder_path.h"

#include "platform/file.h"

namespace databin {

bool makeDirs(const std::string& path) {
    constexpr const char* kSeparators = "/\\";
    for (std::size_t i = path.find_first_of(kSeparators); i != std::string::npos;
         i = path.find_first_of(kSeparators, i + 1)) {
        const std::string prefix = path.substr(0, i + 1);
        if (!platform::pathExists(prefix)) (void)platform::createDirectory(prefix);
    }
    if (!platform::pathExists(path)) (void)platform::createDirectory(path);
    return platform::pathExists(path);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + '/' + name;
}

}  // namespace databin
