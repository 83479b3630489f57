// Naming unpacked entries: models after the name they carry, the entry after a model as its
// companion, every other entry by its number.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "databin/format/byte_order.h"

namespace databin {

// Content is a model when it starts with "TMC\0" and its name, at 0x50..0x5F, starts with a
// printable character other than the blank. Content too short to hold a name is no model.
bool hasModelSignature(ByteView content);

// The entry number a file name of the unpack's scheme gives: `NNNN.dat`, `NNNNN_name.TMC` or
// `NNNNN_name.TMCL`, or of an extract's names by kind, `NNNN.EXT` with a kind's extension
// (`0123.dds`); the leading decimal digits (any count) being the number; numbers beyond
// 32 bits come out as 2^32. Nothing for any other name.
std::optional<std::uint64_t> entryNumberOfName(std::string_view name);

// True when `outputName` is the unpack's name of a model's companion (it ends in ".TMCL"): no
// other name the unpack gives ends so.
bool namesCompanion(std::string_view outputName);

// The name of entry `entryNumber` by its kind's extension: "0123.dds", the number padded to
// four digits as in a ".dat" name.
std::string kindOutputName(std::uint32_t entryNumber, std::string_view extension);

class OutputNamer {
public:
    explicit OutputNamer(std::string outputDir) : outputDir_(std::move(outputDir)) {}

    // The output path of entry `entryNumber` whose decoded content is `content`; call once
    // per entry, in table order. The path stays valid until the next call.
    // The first kNamingPrefixSize bytes of the content name an entry as well as all of it do.
    const std::string& nameFor(std::uint32_t entryNumber, ByteView content);

    // Passes over an entry that is not named, whose content is not known: the entry after it is
    // then taken for no companion. Only right when that entry's own name does not matter.
    void skip() { pendingList_ = false; }

private:
    static constexpr std::size_t kModelNameSize = 16;
    std::string outputDir_;
    std::array<char, kModelNameSize + 1> modelName_{};  // zero-terminated, always
    bool pendingList_ = false;                          // the previous entry was a model, so this one is its companion
    std::string path_;                                  // the last name, its storage reused from entry to entry
};

}  // namespace databin
