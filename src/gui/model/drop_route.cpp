// Routing a drop: by kind, by name and by what the file holds.
#include "gui/model/drop_route.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "databin/format/index.h"
#include "databin/format/layout.h"
#include "platform/file.h"

namespace gui {
namespace {

bool hasArchiveName(std::string_view path) {
    constexpr std::string_view kExtension = ".databin";
    if (path.size() < kExtension.size()) return false;
    const std::string_view end = path.substr(path.size() - kExtension.size());
    return std::equal(end.begin(), end.end(), kExtension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

DropAction routeDrop(const std::string& path, bool isFolder, bool onRow) {
    if (isFolder) return DropAction::PutBack;
    if (!onRow || hasArchiveName(path)) return DropAction::Open;
    return readsAsArchive(path) ? DropAction::ReplaceWithArchive : DropAction::Replace;
}

bool readsAsArchive(const std::string& path) {
    const std::optional<platform::File> file = platform::File::openForRead(path);
    const std::optional<std::uint64_t> size = file ? file->size() : std::nullopt;
    databin::HeaderBytes headerBytes{};
    if (!size || *size < databin::kHeaderSize ||
        file->readAt(0, headerBytes.data(), headerBytes.size()) != headerBytes.size())
        return false;
    // The table's bounds first: a drop is no command, and has nothing to say of a table past the end.
    const std::uint32_t fileCount = databin::decodeHeader(headerBytes).fileCount;
    if (fileCount == 0 || databin::kTableStart + std::uint64_t{fileCount} * databin::kTableValueSize > *size)
        return false;
    databin::DataBin dataBin;
    databin::IgnoredEvents checkedAbove;
    if (!databin::readIndex(dataBin, *file, checkedAbove)) return false;
    for (std::uint32_t entry = 0; entry < dataBin.entries.size(); ++entry) {
        if (databin::recordProblem(dataBin, entry)) return false;
    }
    return true;
}

}  // namespace gui
