/*
 * Hands short, hand-made byte sequences to entryKind and compares the kind it names, then holds
 * the signature table to the extension lookups. Small builders make the openings, padded so that
 * the filler does not look like content. The table of cases covers signatures, near misses and the
 * fallbacks: a "tag:" of four printable bytes, then "data". The later tests fix how far entryKind
 * reads, and what makes a run of offsets count as a nested archive.
 */
#include "databin/format/entry_kind.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "archive_builder/archive_builder.h"

namespace databin {
namespace {

using archive_builder::ArchiveBuilder;
using archive_builder::Bytes;

// `head` followed by filler bytes up to `length`.
Bytes opening(std::string_view head, std::size_t length = 0x80, std::uint8_t filler = 0x01) {
    // Only ever pads: a head longer than the length is kept whole. The default filler 0x01 is not
    // printable, so padding can't complete a tag; "ABC" padded stays "data".
    Bytes bytes(head.begin(), head.end());
    if (bytes.size() < length) bytes.resize(length, filler);
    return bytes;
}

// The length 8 is given because the size field holds zero bytes, at which a plain literal would
// end. It puts the form right after, at offset 8.
Bytes riff(std::string_view form) { return opening(std::string("RIFF\x24\x10\0\0", 8) + std::string(form)); }

// The bitmap file header takes 14 bytes, so the info header's own size stands at offset 14. Zero
// filler keeps the reserved bytes after offset 6 clear unless the caller sets the first one.
Bytes bitmap(std::uint32_t infoSize, std::uint8_t reserved = 0) {
    Bytes bytes = opening("BM", 0x80, 0);
    archive_builder::putU32le(bytes, 2, 0x1000);
    bytes[6] = reserved;
    archive_builder::putU32le(bytes, 10, 0x36);
    archive_builder::putU32le(bytes, 14, infoSize);
    return bytes;
}

Bytes nestedArchive(std::size_t entryCount) {
    ArchiveBuilder builder;
    for (std::size_t i = 0; i < entryCount; ++i) builder.add(archive_builder::storedEntry(Bytes(10, 0x33)));
    return builder.build();
}

Bytes zlibOf(std::string_view text) { return archive_builder::zlibCompress(archive_builder::textBytes(text)); }

struct KindCase {
    const char* what;
    Bytes content;
    std::string kind;
};

TEST(EntryKind, EverySignatureOfTheTableAndWhatFallsThrough) {
    using namespace std::string_literals;
    // Heads with zero bytes carry the s suffix, or they would end at the first zero. The two bad
    // zlib headers fail for different reasons: 0x789D is 30877, which leaves 1 when divided by 31,
    // so its check is wrong; 0x78BB is 30907 = 31 * 997, a right check, but its dictionary bit
    // 0x20 is set.
    const KindCase cases[] = {
        {"model", archive_builder::modelContent("hero", 0x100), "model"},
        {"model without a printable name", opening("TMC\0"s, 0x60, 0), "model"},
        {"DDS texture", opening("DDS |\0\0\0"s), "dds"},
        {"PNG", opening("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s), "png"},
        {"JPEG", opening("\xFF\xD8\xFF\xE0\0\x10JFIF"s), "jpeg"},
        {"BMP, Windows info header", bitmap(40), "bmp"},
        {"BMP, OS/2 core header", bitmap(12), "bmp"},
        {"BM with an unknown info header", bitmap(41), "data"},
        {"BM with reserved bytes set", bitmap(40, 7), "data"},
        {"Ogg", opening("OggS\0\x02"s), "ogg"},
        {"RIFF WAVE", riff("WAVEfmt "), "wav"},
        {"RIFF AVI", riff("AVI LIST"), "avi"},
        {"RIFF WEBP", riff("WEBPVP8 "), "webp"},
        {"RIFF of another form", riff("RMIDdata"), "riff:RMID"},
        {"RIFF form padded with blanks", riff("CD  "), "riff:CD"},
        {"RIFF form of control bytes", riff("\x01\x02\x03\x04"), "riff"},
        {"RIFF cut before its form", opening("RIFF\x24\x10", 6), "riff"},
        {"WAVE without RIFF", opening("RIFX\0\0\0\0WAVE"s), "tag:RIFX"},
        {"gzip", opening("\x1F\x8B\x08\0"s), "gzip"},
        {"XML", opening("<?xml version=\"1.0\"?>"), "xml"},
        {"XML behind a UTF-8 mark", opening("\xEF\xBB\xBF<?xml version"), "xml"},
        {"XML in UTF-16LE", opening("\xFF\xFE<\0?\0x\0m\0l\0 \0"s), "xml"},
        {"UTF-8 text with a mark", opening("\xEF\xBB\xBFhello"), "text-utf8"},
        {"UTF-16LE text with a mark", opening("\xFF\xFEh\0i\0"s), "text-utf16le"},
        {"UTF-16BE text with a mark", opening("\xFE\xFF\0h\0i"s), "text-utf16be"},
        {"databin", nestedArchive(3), "databin"},
        {"databin of one entry", nestedArchive(1), "databin"},
        {"zlib stream", zlibOf("some text that a stream holds, some text"), "zlib"},
        {"zlib stream, fastest level", archive_builder::zlibCompress(Bytes(500, 7), 1), "zlib"},
        {"zlib header with a bad check", opening("\x78\x9D\x01"), "data"},
        {"zlib header asking for a dictionary", opening("\x78\xBB\x01"), "data"},
        {"four printable bytes", opening("MESH\x01\x02"), "tag:MESH"},
        {"tag with a blank", opening("AB C\0"s), "tag:AB C"},
        {"three printable bytes", opening("ABC\x01"), "data"},
        {"binary", opening("\x01\x02\x03\x04"), "data"},
        {"empty", Bytes{}, "data"},
        {"three bytes", opening("ABC", 3), "data"},
        {"DDS exactly", opening("DDS ", 4), "dds"},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(entryKind(c.content, false), c.kind) << c.what;
        // The flag outranks the content: even a PNG or a model is a "companion" once it is set.
        EXPECT_EQ(entryKind(c.content, true), "companion") << c.what;
    }
}

TEST(EntryKind, ReadsOnlyTheFirstBytes) {
    Bytes content = opening("\x01\x02\x03\x04", 0x200);
    // This index is the first byte past the prefix. Cutting the content right before it must
    // therefore give the same kind.
    content[kKindPrefixSize] = 'X';  // nothing beyond the prefix counts
    EXPECT_EQ(entryKind(content, false), "data");
    Bytes shortOne(content.begin(), content.begin() + kKindPrefixSize);
    EXPECT_EQ(entryKind(shortOne, false), entryKind(content, false));
}

TEST(EntryKind, EveryRowIsReachableAndNamesItsExtension) {
    // A set, because rows may share a kind; the count at the end is of distinct names and has to
    // be raised when a row brings a new one.
    std::set<std::string_view> kinds;
    for (const KindSignature& row : kindSignatures()) {
        kinds.insert(row.kind);
        EXPECT_EQ(kindExtension(row.kind), row.extension) << row.kind;
        // A row without an extension is left out here because isKindExtension is false for an
        // empty string; its lookup above must still give the empty one.
        if (!row.extension.empty()) {
            EXPECT_TRUE(isKindExtension(row.extension)) << row.kind;
        }
    }
    EXPECT_EQ(kinds.size(), 17u);
}

// Composed kinds are in no row: "riff:RMID" falls back to the extension of its family, while a
// "tag:" kind gets none. The extension check minds case, so "DDS" is not "dds".
TEST(EntryKind, ExtensionsOfKindsThatNoRowSpells) {
    EXPECT_EQ(kindExtension("riff:RMID"), "riff");
    EXPECT_EQ(kindExtension("model"), "");
    EXPECT_EQ(kindExtension("companion"), "");
    EXPECT_EQ(kindExtension("tag:MESH"), "");
    EXPECT_EQ(kindExtension("data"), "");
    EXPECT_FALSE(isKindExtension("dat"));
    EXPECT_FALSE(isKindExtension("TMC"));
    EXPECT_FALSE(isKindExtension(""));
    EXPECT_FALSE(isKindExtension("DDS"));
}

TEST(EntryKind, NoRandomTableIsTakenForADataBin) {
    // Four-byte steps are table-like but not a record apart.
    Bytes content(0x60, 0);
    // The count goes to 0x20 and the offsets to 0x30 onwards. The first try steps 0x100, 0x104, up
    // to 0x110; the second 0x100, 0x120, up to 0x180, which is accepted although those offsets lie
    // beyond the 0x60 bytes given.
    archive_builder::putU32le(content, 0x20, 5);
    for (std::uint32_t i = 0; i < 5; ++i) archive_builder::putU32le(content, 0x30 + 4 * i, 0x100 + 4 * i);
    EXPECT_EQ(entryKind(content, false), "data");
    for (std::uint32_t i = 0; i < 5; ++i) archive_builder::putU32le(content, 0x30 + 4 * i, 0x100 + 32 * i);
    EXPECT_EQ(entryKind(content, false), "databin");
    // Five offsets from 0x30 end at 0x44, so a first record at 0x20 would start before the table
    // is over.
    archive_builder::putU32le(content, 0x30, 0x20);  // a record inside the table
    EXPECT_EQ(entryKind(content, false), "data");
}

}  // namespace
}  // namespace databin
