// Output names of unpacked entries.
#include "databin/output_name.h"

#include <cinttypes>
#include <cstdio>

namespace databin {
namespace {

constexpr std::size_t kModelNamePos = 0x50;
constexpr std::size_t kModelNameEnd = 0x60;
constexpr std::uint8_t kModelMagic[4] = {'T', 'M', 'C', 0};

// Formats into `out`, whose storage is reused, so that naming allocates nothing per entry.
template <typename... Args>
const std::string& formatInto(std::string& out, const char* pattern, Args... args) {
    char path[256];  // "_outData/" + 10 digits + 16 name bytes + extension fit with room to spare
    std::snprintf(path, sizeof path, pattern, args...);
    out.assign(path);
    return out;
}

}  // namespace

bool hasModelSignature(ByteView content) {
    if (content.size() < kModelNameEnd) return false;
    for (std::size_t i = 0; i < sizeof kModelMagic; ++i) {
        if (content[i] != kModelMagic[i]) return false;
    }
    return content[kModelNamePos] >= 0x21 && content[kModelNamePos] <= 0x7E;
}

const std::string& OutputNamer::nameFor(std::uint32_t entryNumber, ByteView content) {
    if (hasModelSignature(content)) {
        for (std::size_t i = 0; i < kModelNameSize; ++i) {
            const char c = static_cast<char>(content[kModelNamePos + i]);
            // The name comes from the archive: a separator in it must not lead out of the output directory.
            modelName_[i] = (c == '/' || c == '\\') ? '_' : c;
        }
        pendingList_ = true;
        return formatInto(path_, "%s%05" PRIu32 "_%s.TMC", outputDir_.c_str(), entryNumber, modelName_.data());
    }
    if (pendingList_) {
        pendingList_ = false;
        return formatInto(path_, "%s%05" PRIu32 "_%s.TMCL", outputDir_.c_str(), entryNumber, modelName_.data());
    }
    return formatInto(path_, "%s%04" PRIu32 ".dat", outputDir_.c_str(), entryNumber);
}

}  // namespace databin
