// Output names of unpacked entries.
#include "databin/format/output_name.h"

#include <cinttypes>
#include <cstdio>

#include "platform/file.h"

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

// A name byte as it enters the output name. The name comes from the archive: a separator in it
// must not lead out of the output directory on any system, and a byte this system's file names
// cannot hold must not cost the entry its file. The zero byte ends the name and stays.
char outputNameByte(char byte) {
    if (byte == '\0') return byte;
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

bool namesCompanion(std::string_view outputName) {
    constexpr std::string_view kCompanionEnd = ".TMCL";
    return outputName.size() >= kCompanionEnd.size() &&
           outputName.substr(outputName.size() - kCompanionEnd.size()) == kCompanionEnd;
}

const std::string& OutputNamer::nameFor(std::uint32_t entryNumber, ByteView content) {
    if (hasModelSignature(content)) {
        for (std::size_t i = 0; i < kModelNameSize; ++i) {
            modelName_[i] = outputNameByte(static_cast<char>(content[kModelNamePos + i]));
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
