// The drop rule: by the paths' kinds and names, by where they land, and by what a file holds.
#include "databin/read/drop_plan.h"

#include <algorithm>
#include <cctype>

#include "databin/format/index.h"
#include "databin/format/layout.h"
#include "platform/file.h"

namespace databin {
namespace {

// Decides what a drop means, going from the cheapest test to the dearest. planDrop() trims the
// paths, then sorts them by number and kind; a folder is matched to an archive by what is shown or
// by its own name, and a file is judged by place and extension before its content is read.
// Whatever fits no case falls through to an empty plan, which means not accepted.
bool hasArchiveName(std::string_view path) {
    constexpr std::string_view kExtension = ".databin";
    if (path.size() < kExtension.size()) return false;
    const std::string_view end = path.substr(path.size() - kExtension.size());
    // Only the path's side is lowered, so the constant must stay lowercase; the cast keeps bytes
    // from 0x80 up valid for tolower.
    return std::equal(end.begin(), end.end(), kExtension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

bool isFile(const std::string& path) { return platform::pathExists(path) && !platform::isDirectory(path); }

// The last character is never removed, so "/" stays "/" while "mods//" becomes "mods".
std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    return path;
}

DropPlan planFolder(const std::string& folder, const DropPlace& place) {
    // A shown archive wins even when the folder is named after another one.
    const std::string archive = !place.shownArchive.empty() ? place.shownArchive : archiveUnpackedInto(folder);
    if (archive.empty() || !isFile(archive)) return {};
    return {DropAction::PutBack, archive, folder};
}

DropPlan planFile(const std::string& file, const DropPlace& place) {
    // The order matters: off a row, or with the archive extension, the file is never opened here.
    if (!place.onRow || hasArchiveName(file)) return {DropAction::LookInto, file, {}};
    return {readsAsArchive(file) ? DropAction::ReplaceWithArchive : DropAction::Replace, {}, file};
}

}  // namespace

DropPlan planDrop(std::vector<std::string> paths, const DropPlace& place) {
    for (std::string& path : paths) path = withoutTrailingSeparators(std::move(path));
    if (paths.size() == 1 && platform::isDirectory(paths[0])) return planFolder(paths[0], place);
    if (paths.size() == 1 && isFile(paths[0])) return planFile(paths[0], place);
    if (paths.size() == 2) {
        for (std::size_t a = 0; a < 2; ++a) {
            // Both orders are tried, as a drop promises none: `1 - a` is the other path.
            if (isFile(paths[a]) && platform::isDirectory(paths[1 - a]))
                return {DropAction::PutBack, paths[a], paths[1 - a]};
        }
    }
    return {};
}

std::string archiveUnpackedInto(std::string_view folder) {
    if (folder.ends_with(')')) {
        const std::size_t open = folder.rfind(" (");
        // For "a.databin_unpacked (2)" `open` is 18 and the size 22, so one character from 20 on
        // is taken: "2". Empty parentheses or anything but digits between them reject the name.
        const std::string_view digits =
            open == std::string_view::npos ? std::string_view() : folder.substr(open + 2, folder.size() - open - 3);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return {};
        folder = folder.substr(0, open);
    }
    // The `<=` also rejects a folder named just "_unpacked", which would leave an empty archive
    // name.
    if (folder.size() <= kUnpackedSuffix.size() || !folder.ends_with(kUnpackedSuffix)) return {};
    return std::string(folder.substr(0, folder.size() - kUnpackedSuffix.size()));
}

bool readsAsArchive(const std::string& path) {
    const std::optional<platform::File> file = platform::File::openForRead(path);
    const std::optional<std::uint64_t> size = file ? file->size() : std::nullopt;
    HeaderBytes headerBytes{};
    if (!size || *size < kHeaderSize || file->readAt(0, headerBytes.data(), headerBytes.size()) != headerBytes.size())
        return false;
    // The table's bounds first: a drop is no command, and has nothing to say of a table past the end.
    const std::uint32_t fileCount = decodeHeader(headerBytes).fileCount;
    // Widening the count to 64 bits before multiplying keeps a huge count from wrapping round to a
    // small table that seems to fit.
    if (fileCount == 0 || kTableStart + std::uint64_t{fileCount} * kTableValueSize > *size) return false;
    DataBin dataBin;
    IgnoredEvents checkedAbove;
    if (!readIndex(dataBin, *file, checkedAbove)) return false;
    // One bad record is enough to refuse the file, so the loop stops at the first.
    for (std::uint32_t entry = 0; entry < dataBin.entries.size(); ++entry) {
        if (recordProblem(dataBin, entry)) return false;
    }
    return true;
}

}  // namespace databin
