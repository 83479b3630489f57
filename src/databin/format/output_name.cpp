// Output names of unpacked entries.
#include "databin/format/output_name.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "databin/format/entry_kind.h"
#include "databin/format/name_text.h"
#include "platform/file.h"

namespace databin {
namespace {

constexpr std::size_t kModelNamePos = 0x50;
constexpr std::size_t kModelNameEnd = 0x60;
constexpr std::uint8_t kModelMagic[4] = {'T', 'M', 'C', 0};
constexpr std::uint64_t kNoSuchEntry = std::uint64_t{1} << 32;

// Formats into `out`, whose storage is reused, so that naming allocates nothing per entry once
// it has grown to the longest name. The folder may be any length (a folder the user named).
template <typename... Args>
const std::string& formatInto(std::string& out, const char* pattern, Args... args) {
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    out.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    std::snprintf(out.data(), out.size() + 1, pattern, args...);
    return out;
}

// A name byte as it enters the output name. The name comes from the archive: a separator in it
// must not lead out of the output directory on any system, and a byte this system's file names
// cannot hold must not cost the entry its file.
char outputNameByte(char byte) {
    return (byte == '/' || byte == '\\' || !platform::fileNameCanHold(byte)) ? '_' : byte;
}

}  // namespace

bool hasModelSignature(ByteView content) {
    if (content.size() < kModelNameEnd) return false;
    for (std::size_t i = 0; i < sizeof kModelMagic; ++i) {
        if (content[i] != kModelMagic[i]) return false;
    }
    return content[kModelNamePos] >= 0x21 && content[kModelNamePos] <= 0x7E;
}

bool namesCompanion(std::string_view outputName) { return outputName.ends_with(".TMCL"); }

std::string kindOutputName(std::uint32_t entryNumber, std::string_view extension) {
    char number[16];
    std::snprintf(number, sizeof number, "%04" PRIu32 ".", entryNumber);
    return number + std::string(extension);
}

const std::string& OutputNamer::nameFor(std::uint32_t entryNumber, ByteView content) {
    if (hasModelSignature(content)) {
        modelName_.clear();
        for (std::size_t i = 0; i < kModelNameSize && content[kModelNamePos + i] != 0; ++i) {
            modelName_.push_back(outputNameByte(static_cast<char>(content[kModelNamePos + i])));
        }
        // Where file names are text, the name's bytes are taken as UTF-8 when they are, and as
        // one character per byte otherwise (name_text.h), in every command alike.
        if (platform::fileNamesAreText()) modelName_ = nameAsUtf8(modelName_);
        pendingList_ = true;
        return formatInto(path_, "%s%05" PRIu32 "_%s.TMC", outputDir_.c_str(), entryNumber, modelName_.data());
    }
    if (pendingList_) {
        pendingList_ = false;
        return formatInto(path_, "%s%05" PRIu32 "_%s.TMCL", outputDir_.c_str(), entryNumber, modelName_.data());
    }
    return formatInto(path_, "%s%04" PRIu32 ".dat", outputDir_.c_str(), entryNumber);
}

std::optional<std::uint64_t> entryNumberOfName(std::string_view name) {
    std::size_t digits = 0;
    std::uint64_t number = 0;  // saturates at kNoSuchEntry, so it cannot overflow
    for (; digits < name.size() && name[digits] >= '0' && name[digits] <= '9'; ++digits) {
        number = std::min<std::uint64_t>(number * 10 + static_cast<std::uint64_t>(name[digits] - '0'), kNoSuchEntry);
    }
    const std::string_view rest = name.substr(digits);
    const bool model = rest.size() > 1 && rest[0] == '_' && (rest.ends_with(".TMC") || rest.ends_with(".TMCL"));
    const bool byKind = rest.size() > 1 && rest[0] == '.' && isKindExtension(rest.substr(1));  // "0123.dds"
    if (digits == 0 || !(rest == ".dat" || model || byKind)) return std::nullopt;
    return number;
}

}  // namespace databin
