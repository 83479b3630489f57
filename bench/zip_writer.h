// Writes a plain zip file entry by entry (no zip64: under 65535 entries and 4 GiB), so that
// common extractors can be timed on the very deflate streams the databin archive holds.
#pragma once

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace bench {

class ZipWriter {
public:
    explicit ZipWriter(const std::string& path);

    // Adds `content` as it is (method 0); `crc` is its CRC-32.
    void addStored(const std::string& name, std::span<const std::uint8_t> content, std::uint32_t crc);
    // Adds a raw deflate stream (method 8) of `size` bytes whose CRC-32 is `crc`.
    void addDeflated(const std::string& name, std::span<const std::uint8_t> deflate, std::uint32_t crc,
                     std::uint32_t size);
    // Writes the central directory; true when every write succeeded and the limits held.
    bool finish();

private:
    void add(const std::string& name, std::uint16_t method, std::span<const std::uint8_t> data, std::uint32_t crc,
             std::uint32_t size);

    std::ofstream file_;
    std::uint64_t pos_ = 0;
    std::vector<std::uint8_t> central_;
    std::uint64_t entryCount_ = 0;
    bool tooLarge_ = false;
};

}  // namespace bench
