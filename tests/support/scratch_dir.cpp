// Scratch directories for tests.
#include "support/scratch_dir.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

// Creates a directory and moves the process into it, remembering the old one for the destructor to
// return to.
ScratchDir::ScratchDir() {
    previousDir_ = fs::current_path().string();
    std::string pattern = (fs::temp_directory_path() / "databin-test-XXXXXX").string();
    // Replaces the X's in place, so `pattern` then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
    // Collects errors that would otherwise throw out of the destructor.
    std::error_code ignored;
    fs::current_path(previousDir_, ignored);
    // A test may have taken away the rights that listing and deleting need.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::map<std::string, archive_builder::Bytes> readTree(const std::string& dir) {
    std::map<std::string, archive_builder::Bytes> tree;
    for (const auto& item : fs::recursive_directory_iterator(dir)) {
        if (!item.is_regular_file()) continue;
        tree[fs::relative(item.path(), dir).generic_string()] = archive_builder::readFile(item.path().string()).value();
    }
    return tree;
}

}  // namespace test_support
