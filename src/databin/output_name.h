// Naming unpacked entries: models after the name they carry, the entry after a model as its
// companion, every other entry by its number.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "databin/byte_order.h"

namespace databin {

// Content is a model when it starts with "TMC\0" and its name, at 0x50..0x5F, starts with a
// printable character other than the blank. Content too short to hold a name is no model.
bool hasModelSignature(ByteView content);

class OutputNamer {
public:
    explicit OutputNamer(std::string outputDir) : outputDir_(std::move(outputDir)) {}

    // The output path of entry `entryNumber` whose decoded content is `content`; call once
    // per entry, in table order. The path stays valid until the next call.
    const std::string& nameFor(std::uint32_t entryNumber, ByteView content);

private:
    static constexpr std::size_t kModelNameSize = 16;
    std::string outputDir_;
    std::array<char, kModelNameSize + 1> modelName_{};  // zero-terminated, always
    bool pendingList_ = false;  // the previous entry was a model, so this one is its companion
    std::string path_;          // the last name, its storage reused from entry to entry
};

}  // namespace databin
