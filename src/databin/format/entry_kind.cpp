// The signature table and the kind of an entry's first bytes.
#include "databin/format/entry_kind.h"

#include <algorithm>
#include <array>

#include "databin/format/layout.h"

namespace databin {
namespace {

using namespace std::string_view_literals;

bool startsWith(ByteView prefix, std::size_t pos, std::string_view magic) {
    if (pos > prefix.size() || prefix.size() - pos < magic.size()) return false;
    return std::equal(magic.begin(), magic.end(), prefix.begin() + static_cast<std::ptrdiff_t>(pos),
                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

bool isRiff(ByteView prefix) { return startsWith(prefix, 0, "RIFF"); }
bool hasUtf8Mark(ByteView prefix) { return startsWith(prefix, 0, "\xEF\xBB\xBF"); }
bool hasUtf16LeMark(ByteView prefix) { return startsWith(prefix, 0, "\xFF\xFE"); }

// "BM" alone opens too much else: the file header's reserved bytes are zero and its info header
// has one of the sizes Windows ever defined.
bool isBitmap(ByteView prefix) {
    const std::optional<std::uint32_t> reserved = readU32le(prefix, 6);
    const std::optional<std::uint32_t> infoSize = readU32le(prefix, 14);
    constexpr std::array<std::uint32_t, 7> kInfoSizes{12, 40, 52, 56, 64, 108, 124};
    return reserved == 0u && infoSize && std::find(kInfoSizes.begin(), kInfoSizes.end(), *infoSize) != kInfoSizes.end();
}

// A zlib header: deflate with a window of at most 32 KiB, no preset dictionary, the check bits
// right (a multiple of 31), and a first block of a type that exists.
bool isZlibStream(ByteView prefix) {
    if (prefix.size() < 3) return false;
    const unsigned cmf = prefix[0];
    const unsigned flg = prefix[1];
    const bool deflate = (cmf & 0x0F) == 8 && (cmf >> 4) <= 7;
    const bool noDictionary = (flg & 0x20) == 0;
    const unsigned blockType = (prefix[2] >> 1) & 3;
    return deflate && noDictionary && (cmf * 256 + flg) % 31 == 0 && blockType != 3;
}

// A databin has no magic: its header is told by an offset table that makes sense. At least two
// table values lie within the first bytes, naming records after the table, distinct and a whole
// number of records apart, as a tool that writes the records together lays them out; a lone
// entry's record follows its table directly.
bool isDataBin(ByteView prefix) {
    constexpr std::uint32_t kMostEntries = 1u << 24;
    const std::optional<std::uint32_t> tableBase = readU32le(prefix, kTableBaseField);
    const std::optional<std::uint32_t> fileCount = readU32le(prefix, kFileCountField);
    if (prefix.size() < kTableStart + kTableValueSize) return false;
    if (!tableBase || !fileCount || *fileCount == 0 || *fileCount > kMostEntries) return false;
    const std::uint64_t tableEnd = kTableStart + kTableValueSize * *fileCount;
    const std::uint64_t valuesHere =
        std::min<std::uint64_t>(*fileCount, (prefix.size() - kTableStart) / kTableValueSize);
    if (valuesHere == 0) return false;
    std::optional<std::uint32_t> previous;
    for (std::uint64_t i = 0; i < valuesHere; ++i) {
        const std::uint32_t recordPos =
            recordPosFor(*readU32le(prefix, static_cast<std::size_t>(kTableStart + 4 * i)), *tableBase);
        if (recordPos < tableEnd) return false;
        if (*fileCount == 1) return recordPos == tableEnd;
        if (previous && (recordPos == *previous || (recordPos - *previous) % kEntrySize != 0)) return false;
        previous = recordPos;
    }
    return valuesHere >= 2;
}

// The order matters where one signature opens another: XML behind a byte-order mark before the
// bare mark, the RIFF forms the table knows before any other RIFF, the guesses (a databin, a
// zlib header) last.
constexpr std::array kSignatures{
    KindSignature{"model", "", 0, "TMC\0"sv, nullptr},
    KindSignature{"dds", "dds", 0, "DDS ", nullptr},
    KindSignature{"png", "png", 0, "\x89PNG\r\n\x1A\n", nullptr},
    KindSignature{"jpeg", "jpg", 0, "\xFF\xD8\xFF", nullptr},
    KindSignature{"bmp", "bmp", 0, "BM", isBitmap},
    KindSignature{"ogg", "ogg", 0, "OggS", nullptr},
    KindSignature{"wav", "wav", 8, "WAVE", isRiff},
    KindSignature{"avi", "avi", 8, "AVI ", isRiff},
    KindSignature{"webp", "webp", 8, "WEBP", isRiff},
    KindSignature{"riff", "riff", 0, "RIFF", nullptr},
    KindSignature{"gzip", "gz", 0, "\x1F\x8B\x08", nullptr},
    KindSignature{"xml", "xml", 0, "<?xml", nullptr},
    KindSignature{"xml", "xml", 3, "<?xml", hasUtf8Mark},
    KindSignature{"xml", "xml", 2, "<\0?\0x\0m\0l\0"sv, hasUtf16LeMark},
    KindSignature{"text-utf8", "txt", 0, "\xEF\xBB\xBF", nullptr},
    KindSignature{"text-utf16le", "txt", 0, "\xFF\xFE", nullptr},
    KindSignature{"text-utf16be", "txt", 0, "\xFE\xFF", nullptr},
    KindSignature{"databin", "databin", 0, "", isDataBin},
    KindSignature{"zlib", "zlib", 0, "", isZlibStream},
};

bool isPrintableAscii(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

std::string byteString(ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }

// "riff:" and the form type, whose trailing blanks are padding ("AVI " is avi), when the form
// type is printable; plain "riff" otherwise.
std::string riffKind(ByteView prefix) {
    if (prefix.size() < 12 || !std::all_of(prefix.begin() + 8, prefix.begin() + 12, isPrintableAscii)) return "riff";
    std::string form = byteString(prefix.subspan(8, 4));
    form.erase(form.find_last_not_of(' ') + 1);
    return form.empty() ? "riff" : std::string(kRiffKindPrefix) + form;
}

}  // namespace

std::span<const KindSignature> kindSignatures() { return kSignatures; }

std::string entryKind(ByteView prefix, bool companion) {
    if (companion) return std::string(kCompanionKind);
    prefix = prefix.first(std::min(prefix.size(), kKindPrefixSize));
    for (const KindSignature& row : kSignatures) {
        if (!startsWith(prefix, row.magicPos, row.magic)) continue;
        if (row.confirm != nullptr && !row.confirm(prefix)) continue;
        return row.kind == "riff" ? riffKind(prefix) : std::string(row.kind);
    }
    if (prefix.size() >= 4 && std::all_of(prefix.begin(), prefix.begin() + 4, isPrintableAscii)) {
        return std::string(kTagKindPrefix) + byteString(prefix.first(4));
    }
    return std::string(kDataKind);
}

std::string_view kindExtension(std::string_view kind) {
    if (kind.substr(0, kRiffKindPrefix.size()) == kRiffKindPrefix) return "riff";
    for (const KindSignature& row : kSignatures) {
        if (row.kind == kind) return row.extension;
    }
    return {};
}

bool isKindExtension(std::string_view extension) {
    return !extension.empty() && std::any_of(kSignatures.begin(), kSignatures.end(),
                                             [&](const KindSignature& row) { return row.extension == extension; });
}

}  // namespace databin
