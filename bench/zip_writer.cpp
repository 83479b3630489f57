// Zip writer: local headers and data as entries come, the central directory at the end.
#include "zip_writer.h"

#include <limits>

namespace bench {
namespace {

// Each entry goes straight to the output stream, while its directory record gathers in central_
// until the end. pos_ counts the bytes of headers and data, which gives each record the offset of
// its local header and finish() the start of the directory. Neither an oversized entry nor a
// failed write is reported by the add calls: both surface as false from finish(), so it must be
// called last and its result checked.
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersionNeeded = 20;           // deflate
constexpr std::uint16_t kVersionMadeBy = 3 << 8 | 30;  // Unix, so the mode below applies
constexpr std::uint32_t kRegularFileMode = 0100644;
constexpr std::uint16_t kDosTime = 0;                                // 00:00:00
constexpr std::uint16_t kDosDate = (2020 - 1980) << 9 | 1 << 5 | 1;  // 2020-01-01

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so the bytes end up little-endian as zip wants: 0x04034b50 becomes 50 4B 03 04,
// "PK" and two more bytes.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

// The fields a local header and its central directory entry share, from "version needed" to
// "extra field length".
void putEntryFields(std::vector<std::uint8_t>& out, std::uint16_t method, std::uint32_t crc, std::uint32_t storedSize,
                    std::uint32_t size, const std::string& name) {
    put16(out, kVersionNeeded);
    // With no flag bits set, no data descriptor follows the data, so the CRC and both sizes must
    // be final before the header is written.
    put16(out, 0);  // flags
    put16(out, method);
    put16(out, kDosTime);
    put16(out, kDosDate);
    put32(out, crc);
    put32(out, storedSize);
    put32(out, size);
    put16(out, static_cast<std::uint16_t>(name.size()));
    put16(out, 0);  // extra field length
}

void putName(std::vector<std::uint8_t>& out, const std::string& name) {
    out.insert(out.end(), name.begin(), name.end());
}

}  // namespace

ZipWriter::ZipWriter(const std::string& path) : file_(path, std::ios::binary | std::ios::trunc) {}

void ZipWriter::addStored(const std::string& name, std::span<const std::uint8_t> content, std::uint32_t crc) {
    // Content over 4 GiB wraps in this cast, but add() checks the full length and finish() then
    // refuses the archive.
    add(name, 0, content, crc, static_cast<std::uint32_t>(content.size()));
}

// `deflate` is the raw stream without zlib's header and Adler-32; `crc` and `size` describe the
// content before compression.
void ZipWriter::addDeflated(const std::string& name, std::span<const std::uint8_t> deflate, std::uint32_t crc,
                            std::uint32_t size) {
    add(name, 8, deflate, crc, size);
}

void ZipWriter::add(const std::string& name, std::uint16_t method, std::span<const std::uint8_t> data,
                    std::uint32_t crc, std::uint32_t size) {
    constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
    if (pos_ > kMax32 || data.size() > kMax32) tooLarge_ = true;
    // Taken before pos_ moves on, since the directory must point at the header, not past it.
    const auto localPos = static_cast<std::uint32_t>(pos_);
    std::vector<std::uint8_t> local;
    put32(local, kLocalSignature);
    putEntryFields(local, method, crc, static_cast<std::uint32_t>(data.size()), size, name);
    putName(local, name);
    file_.write(reinterpret_cast<const char*>(local.data()), static_cast<std::streamsize>(local.size()));
    file_.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    pos_ += local.size() + data.size();

    put32(central_, kCentralSignature);
    put16(central_, kVersionMadeBy);
    putEntryFields(central_, method, crc, static_cast<std::uint32_t>(data.size()), size, name);
    put16(central_, 0);  // comment length
    put16(central_, 0);  // disk number
    put16(central_, 0);  // internal attributes
    // Unix keeps the file mode in the upper 16 bits of the external attributes.
    put32(central_, kRegularFileMode << 16);
    put32(central_, localPos);
    putName(central_, name);
    ++entryCount_;
}

bool ZipWriter::finish() {
    // 0xFFFF entries is the value that sends readers to zip64 records, so 65534 is the most
    // accepted.
    if (tooLarge_ || entryCount_ >= 0xFFFF || pos_ + central_.size() > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    std::vector<std::uint8_t> end;
    put32(end, kEndSignature);
    put16(end, 0);  // this disk
    put16(end, 0);  // disk with the central directory
    put16(end, static_cast<std::uint16_t>(entryCount_));
    put16(end, static_cast<std::uint16_t>(entryCount_));
    put32(end, static_cast<std::uint32_t>(central_.size()));
    put32(end, static_cast<std::uint32_t>(pos_));
    put16(end, 0);  // comment length
    file_.write(reinterpret_cast<const char*>(central_.data()), static_cast<std::streamsize>(central_.size()));
    file_.write(reinterpret_cast<const char*>(end.data()), static_cast<std::streamsize>(end.size()));
    file_.close();
    // Stream errors stick, so this also reports a failed open or any earlier write; close() comes
    // first to flush what is buffered.
    return !file_.fail();
}

}  // namespace bench
