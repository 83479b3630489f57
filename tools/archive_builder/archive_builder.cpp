// In-memory databin archive builder.
#include "archive_builder.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace archive_builder {
namespace {

// Makes archive entries from content and joins them into one byte vector. The entry helpers fill
// in a size and stored bytes; ArchiveBuilder collects such entries, and build() reserves the
// header, table and records, appends the stored bytes, and fills in the records last, when every
// position is known. Field values set on an entry by the caller win over the computed ones, so a
// record can be made to disagree with its bytes. The numbers go through the little-endian writers,
// which need the space to exist already.
constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kRecordSize = 32;

// Its own inverse, so it maps slot to entry and entry to slot alike: with 4 reversed, 0 and 3
// swap, as do 1 and 2.
std::size_t placeOrder(std::size_t i, std::size_t count, bool reversed) { return reversed ? count - 1 - i : i; }

}  // namespace

void putU32le(Bytes& bytes, std::size_t pos, std::uint32_t value) {
    // 0x12345678 is written as 78 56 34 12. at() throws past the end instead of growing the
    // vector.
    for (std::size_t i = 0; i < 4; ++i) bytes.at(pos + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void putU64le(Bytes& bytes, std::size_t pos, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i) bytes.at(pos + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes textBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes zlibCompress(const Bytes& content, int level) {
    // Starts as the worst-case size; compress2 replaces it with the real one, to which `out` is
    // then cut.
    uLongf length = compressBound(static_cast<uLong>(content.size()));
    Bytes out(length);
    if (compress2(out.data(), &length, content.data(), static_cast<uLong>(content.size()), level) != Z_OK) {
        throw std::runtime_error("compress2 failed");
    }
    out.resize(length);
    return out;
}

Entry zeroBombEntry(std::uint32_t mebibytes) {
    // Raw deflate of 1 MiB of zeros from a fresh state refers to nothing before it, and a full
    // flush ends it on a byte boundary: so copies of it, one after the other, are a valid stream
    // of that many MiB of zeros, made without compressing them all.
    z_stream stream{};
    // The negative window size asks for raw deflate, without zlib header or checksum: those may
    // occur only once around all the copies, so they are added by hand below.
    if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    Bytes zeros(std::size_t{1} << 20, 0);
    Bytes chunk(64 << 10);
    stream.next_in = zeros.data();
    stream.avail_in = static_cast<uInt>(zeros.size());
    stream.next_out = chunk.data();
    stream.avail_out = static_cast<uInt>(chunk.size());
    // Input left over would mean that `chunk` was too small and the flush incomplete.
    const bool flushed = deflate(&stream, Z_FULL_FLUSH) == Z_OK && stream.avail_in == 0;
    chunk.resize(chunk.size() - stream.avail_out);
    Bytes last(64);  // the final, empty block
    stream.next_out = last.data();
    stream.avail_out = static_cast<uInt>(last.size());
    // No input is left, so this writes just the block marked as final. It is kept apart from
    // `chunk`, because a final mark in the first copy would end the stream after 1 MiB.
    const bool finished = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    last.resize(last.size() - stream.avail_out);
    (void)deflateEnd(&stream);
    if (!flushed || !finished) throw std::runtime_error("deflate failed");

    Entry entry;
    // 4095 MiB still fits in 32 bits; 4096 would wrap to 0.
    entry.size = static_cast<std::uint32_t>(std::uint64_t{mebibytes} << 20);
    entry.stored = {0x78, 0xDA};  // zlib header: deflate, 32 KiB window, level 9
    entry.stored.reserve(2 + chunk.size() * mebibytes + last.size() + 4);
    for (std::uint32_t i = 0; i < mebibytes; ++i) entry.stored.insert(entry.stored.end(), chunk.begin(), chunk.end());
    entry.stored.insert(entry.stored.end(), last.begin(), last.end());
    // The Adler-32 of n zero bytes: its low sum stays 1, its high sum is n times 1.
    const std::uint32_t adler = static_cast<std::uint32_t>((std::uint64_t{entry.size} % 65521) << 16) | 1;
    // zlib stores the checksum high byte first, unlike the archive's own fields. For 1 MiB,
    // 1048576 % 65521 is 240, so the bytes are 00 F0 00 01.
    for (int shift = 24; shift >= 0; shift -= 8) entry.stored.push_back(static_cast<std::uint8_t>(adler >> shift));
    return entry;
}

Entry storedEntry(Bytes content) {
    Entry entry;
    // Read before the move below empties `content`.
    entry.size = static_cast<std::uint32_t>(content.size());
    entry.stored = std::move(content);
    return entry;
}

Entry compressedEntry(const Bytes& content, int level) {
    Entry entry;
    entry.size = static_cast<std::uint32_t>(content.size());
    entry.stored = zlibCompress(content, level);
    return entry;
}

Bytes modelContent(std::string_view name, std::size_t length, std::uint8_t filler) {
    // At least 0x60 bytes, so that the name field at 0x50 to 0x5F fits even when `length` is 0.
    Bytes content(std::max<std::size_t>(length, 0x60), filler);
    const std::uint8_t magic[4] = {'T', 'M', 'C', 0};
    std::copy(std::begin(magic), std::end(magic), content.begin());
    std::fill_n(content.begin() + 0x50, 16, 0);
    // "crate" leaves 11 zeros behind it; a name of 16 or more characters leaves no ending zero.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 16), content.begin() + 0x50);
    return content;
}

std::uint32_t ArchiveBuilder::add(Entry entry) {
    entries_.push_back(std::move(entry));
    return static_cast<std::uint32_t>(entries_.size() - 1);
}

Bytes ArchiveBuilder::build(Placement* placement) const {
    const std::size_t count = entries_.size();
    // Table and records come first at full size, since the stored bytes are appended behind them.
    Bytes out(kHeaderSize + 4 * count + kRecordSize * count);
    // Uninterpreted header bytes get a pattern, so a test sees if anything rewrites them.
    for (std::size_t i = 0; i < kHeaderSize; ++i) out[i] = static_cast<std::uint8_t>(0xA0 + i);
    // These fields overwrite part of the pattern, so they must follow it.
    putU32le(out, 0x10, tableBase_);
    putU32le(out, 0x14, dataBase_);
    putU32le(out, 0x20, fileCount_.value_or(static_cast<std::uint32_t>(count)));

    Placement where;
    where.recordPos.resize(count);
    where.dataPos.resize(count);
    // For 4 entries this is 48 + 16 = 64; with the records reversed, entry 3 lies at 64 and entry
    // 0 at 160.
    const std::size_t recordsStart = kHeaderSize + 4 * count;
    for (std::size_t slot = 0; slot < count; ++slot) {
        where.recordPos[placeOrder(slot, count, recordsReversed_)] = recordsStart + kRecordSize * slot;
    }
    for (std::size_t slot = 0; slot < count; ++slot) {
        const std::size_t i = placeOrder(slot, count, dataReversed_);
        where.dataPos[i] = out.size();
        // An entry without stored bytes takes no room and shares its position with whatever is
        // placed next.
        out.insert(out.end(), entries_[i].stored.begin(), entries_[i].stored.end());
    }
    out.insert(out.end(), trailing_.begin(), trailing_.end());

    for (std::size_t i = 0; i < count; ++i) {
        const Entry& entry = entries_[i];
        // The table stays in entry order even when the records are reversed; only the positions it
        // holds change.
        putU32le(out, kHeaderSize + 4 * i, static_cast<std::uint32_t>(where.recordPos[i] - tableBase_));
        const std::size_t record = where.recordPos[i];
        // Worked out in 64 bits, so a base above the position wraps and adding both bases undoes
        // it.
        const std::uint64_t relative = where.dataPos[i] - std::uint64_t{dataBase_} - tableBase_;
        putU64le(out, record, entry.dataOffset.value_or(relative));
        putU32le(out, record + 8, entry.size);
        putU32le(out, record + 12, entry.storedSize.value_or(static_cast<std::uint32_t>(entry.stored.size())));
        std::copy(entry.tailBytes.begin(), entry.tailBytes.end(), out.begin() + record + 16);
    }
    if (placement != nullptr) *placement = std::move(where);
    return out;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Buffered bytes may fail only when flushed, so the flush comes before the check. A failed
    // open also ends up as false here.
    return static_cast<bool>(file.flush());
}

std::optional<Bytes> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Tells a file that can't be opened from an empty one, which gives an empty vector.
    if (!file) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace archive_builder
