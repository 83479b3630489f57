// The preview: which view suits an entry, text turned into UTF-8, hex lines, and a preview read
// from an archive in pieces (captions, the text cap, far hex lines, a damaged entry's problem).
#include "gui/model/entry_preview.h"

#include <gtest/gtest.h>

#include "archive_builder/archive_builder.h"
#include "archive_builder/sample_archive.h"
#include "databin/base/events.h"
#include "databin/store/archive_reading.h"
#include "gui/model/window_texts.h"
#include "support/scratch_dir.h"

namespace gui {
namespace {

using archive_builder::Bytes;

// A plain literal converts to a string_view that ends at its first zero byte. Content with a zero
// inside therefore needs an explicit length, as in the "text\0more" case with its 9.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(PreviewKind, ChosenByLeadingBytesAndEncoding) {
    // A BMP needs more than its two letters to count as an image, because ordinary text may start
    // with them too: "BMW and more words" below must stay text.
    const Bytes bmp = {'B', 'M', 0x36, 0x10, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0};
    const struct {
        const char* what;
        Bytes bytes;
        // True when the bytes are only the beginning of the content. An unfinished UTF-8 sequence
        // at the end is then forgiven, as its remainder may simply not have been read: "caf\xC3"
        // is text when cut and hex when the content really ends there. A sequence broken in the
        // middle gives hex.
        bool cut;
        PreviewKind kind;
    } cases[] = {
        {"PNG", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}, false, PreviewKind::Image},
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0}, false, PreviewKind::Image},
        {"BMP", bmp, false, PreviewKind::Image},
        {"GIF", bytesOf("GIF89a\x01"), false, PreviewKind::Image},
        {"TIFF, Intel order", {'I', 'I', 0x2A, 0, 8, 0}, false, PreviewKind::Image},
        {"TIFF, Motorola order", {'M', 'M', 0, 0x2A, 0, 8}, false, PreviewKind::Image},
        {"DDS", bytesOf("DDS |\0\0\0"), false, PreviewKind::Image},
        {"text starting BM", bytesOf("BMW and more words"), false, PreviewKind::Text},
        {"ASCII", bytesOf("name=value\r\nother=1\n"), false, PreviewKind::Text},
        {"UTF-8", bytesOf("caf\xC3\xA9 \xF0\x9F\x8E\xAE"), false, PreviewKind::Text},
        {"UTF-8 with a mark", bytesOf("\xEF\xBB\xBFtext"), false, PreviewKind::Text},
        {"UTF-16 LE with a mark", {0xFF, 0xFE, 'h', 0, 'i', 0}, false, PreviewKind::Text},
        {"UTF-16 BE with a mark", {0xFE, 0xFF, 0, 'h', 0, 'i'}, false, PreviewKind::Text},
        {"empty", {}, false, PreviewKind::Text},
        {"a zero byte", bytesOf(std::string_view("text\0more", 9)), false, PreviewKind::Hex},
        {"a broken sequence", bytesOf("caf\xC3("), false, PreviewKind::Hex},
        {"an overlong sequence", bytesOf("\xC0\x80"), false, PreviewKind::Hex},
        {"a surrogate in UTF-8", bytesOf("\xED\xA0\x80"), false, PreviewKind::Hex},
        {"a sequence cut where the content ends", bytesOf("caf\xC3"), false, PreviewKind::Hex},
        {"a sequence cut where the reading stopped", bytesOf("caf\xC3"), true, PreviewKind::Text},
        {"UTF-16 without a mark", {'h', 0, 'i', 0}, false, PreviewKind::Hex},
        {"binary", {0x01, 0x02, 0x03, 0x00, 0xFF}, false, PreviewKind::Hex},
    };
    for (const auto& c : cases) EXPECT_EQ(previewKindOf(c.bytes, c.cut), c.kind) << c.what;
}

TEST(PreviewKind, TextBecomesUtf8WithoutItsMark) {
    // Some literals are split because a hex escape takes in every hex digit after it: "\xFFb"
    // would be one escape and not two characters. In the UTF-16 cases the pair D83C DF2E joins
    // into U+1F32E, four bytes in UTF-8, and a zero unit becomes U+FFFD. An odd byte left at the
    // end is dropped.
    const struct {
        Bytes bytes;
        TextEncoding encoding;
        std::string text;
    } cases[] = {
        {bytesOf("\xEF\xBB\xBFh\xC3\xA9"), TextEncoding::Utf8Bom, "h\xC3\xA9"},
        {bytesOf("a\xFF"
                 "b\xE2\x82"),
         TextEncoding::Utf8,
         "a\xEF\xBF\xBD"
         "b"},  // broken: U+FFFD; cut: left out
        {{0xFF, 0xFE, 'h', 0, 0xE9, 0, 0x3C, 0xD8, 0x2E, 0xDF}, TextEncoding::Utf16Le, "h\xC3\xA9\xF0\x9F\x8C\xAE"},
        {{0xFE, 0xFF, 0, 'h', 0xDC, 0x00, 0, 'i', 0}, TextEncoding::Utf16Be, "h\xEF\xBF\xBDi"},  // a lone low half
        {{0xFF, 0xFE, 'a', 0, 0, 0, 'b', 0},
         TextEncoding::Utf16Le,
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(textAsUtf8(c.bytes, c.encoding), c.text);
}

TEST(HexLines, OffsetHexAndCharacters) {
    const Bytes full = bytesOf("Hello, world!\n\x01\xFF");
    EXPECT_EQ(lineText(hexLine(0x30, full, 8)),
              "00000030  48 65 6c 6c 6f 2c 20 77  6f 72 6c 64 21 0a 01 ff  Hello, world!...");
    // A full line has 48 characters of hex: two groups of 23 with two spaces between them. "61 62"
    // takes 5, so 43 spaces of padding keep the character column in place.
    EXPECT_EQ(lineText(hexLine(0x1230, bytesOf("ab"), 9)),
              "000001230  61 62" + std::string(43, ' ') + "  ab");  // the hex column keeps its width
    // The digits must fit the last offset, not the size. With 2^32 bytes the last offset is
    // ffffffff, still 8 digits; one byte more needs a ninth. Fewer than 8 are not used, even for
    // empty content.
    const struct {
        std::uint64_t size;
        int digits;
    } digits[] = {{0, 8}, {16, 8}, {std::uint64_t{1} << 32, 8}, {(std::uint64_t{1} << 32) + 1, 9}};
    for (const auto& d : digits) EXPECT_EQ(offsetDigits(d.size), d.digits) << d.size;
}

class EntryPreviewTest : public testing::Test {
protected:
    void SetUp() override {
        // The fixed seed gives the same content in each run, so a failure can be repeated.
        archive_builder::Rng rng(3);
        binary = archive_builder::gameLikeContent(rng, 300000);
        text = bytesOf("first line\r\nsecond line\n");
        while (text.size() <= kTextCap) text.insert(text.end(), text.begin(), text.begin() + 24);
        archive_builder::Entry broken = archive_builder::compressedEntry(binary, 6);
        broken.stored.resize(broken.stored.size() / 2);  // its stream breaks off in the middle
        archive_builder::ArchiveBuilder builder;
        // The tests address entries by the order added here: 0 is the image, 1 the long text, 2
        // and 3 the same binary stored and compressed, 4 the broken stream and 5 the zeros. A new
        // entry belongs at the end. This first one has a PNG signature followed by mere words, as
        // the kind is chosen without decoding the picture.
        builder.add(archive_builder::storedEntry(bytesOf("\x89PNG\r\n\x1A\n not really more")));
        builder.add(archive_builder::compressedEntry(text, 6));
        builder.add(archive_builder::storedEntry(binary));
        builder.add(archive_builder::compressedEntry(binary, 6));
        builder.add(broken);
        builder.add(archive_builder::zeroBombEntry(40));  // 40 MiB of zeros
        ASSERT_TRUE(archive_builder::writeFile("archive.bin", builder.build()));
        databin::IgnoredEvents ignored;
        std::optional<databin::OpenArchive> archive = databin::openArchive("archive.bin", ignored);
        ASSERT_TRUE(archive);
        listing = databin::makeListing(*archive);
    }

    // Makes a new preview on each call, so no test gains from what another one has already read or
    // decoded. The name serves the captions only; the entry is found by its place in the listing.
    EntryPreview preview(std::uint32_t entry, std::string name = "name") {
        return EntryPreview("archive.bin", placeOf(listing, listing.entries[entry]), std::move(name));
    }

    test_support::ScratchDir dir;
    Bytes binary;
    Bytes text;
    databin::Listing listing;
};

TEST_F(EntryPreviewTest, EachViewAndItsCaption) {
    EntryPreview image = preview(0, "0000.png");
    EXPECT_EQ(image.kind(), PreviewKind::Image);
    EXPECT_EQ(image.imageBytes(), bytesOf("\x89PNG\r\n\x1A\n not really more"));
    // The width and height come from the caller, who learns them by decoding the picture. If that
    // fails, the caption on the next line is used with the hex view.
    EXPECT_EQ(image.imageCaption(640, 480), "0000.png \u2014 640 \u00d7 480 PNG, 24 bytes");
    EXPECT_EQ(image.undecodedImageCaption(), "0000.png \u2014 a PNG image that cannot be decoded, in hex, 24 bytes");

    EntryPreview shownText = preview(1, "0001.dat");
    EXPECT_EQ(shownText.kind(), PreviewKind::Text);
    // The caption gives the size of the whole entry, although the text below it stops at kTextCap.
    EXPECT_EQ(shownText.caption(), "0001.dat \u2014 text, UTF-8, " + byteCount(text.size()) + " bytes");
    const std::string expected(text.begin(), text.begin() + kTextCap);
    EXPECT_EQ(shownText.text(),
              expected + "\n[The rest, " + byteCount(text.size() - kTextCap) + " bytes, is not shown.]\n");

    EntryPreview hex = preview(3, "0003.dat");
    EXPECT_EQ(hex.kind(), PreviewKind::Hex);
    EXPECT_EQ(hex.caption(), "0003.dat \u2014 300,000 bytes");
    EXPECT_TRUE(hex.problemLine().empty());
}

TEST_F(EntryPreviewTest, AnyHexLineOfStoredAndCompressedEntries) {
    // Both entries hold the same content, so the expected lines are the same whether the bytes are
    // read directly or have to be decompressed first.
    for (const std::uint32_t entry : {2U, 3U}) {
        EntryPreview hex = preview(entry);
        // Rounded up, so that a partial last line would count. 300,000 bytes make 18,750 lines,
        // numbered 0 to 18749.
        EXPECT_EQ(hex.hexLineCount(), (binary.size() + 15) / 16);
        // Far forward, back to the start, the last (short) line, and past the end.
        for (const std::uint64_t line : {10000ULL, 2ULL, 18749ULL, 0ULL}) {
            const std::size_t from = line * 16;
            const std::size_t to = std::min(from + 16, binary.size());
            // Two of the four requests go backwards. A compressed stream is decoded from front to
            // back, so an earlier line must come out right after a far later one has been reached.
            EXPECT_EQ(hex.hexLineAt(line), hexLine(from, databin::ByteView(binary).subspan(from, to - from), 8));
        }
        // Past the end there is an empty line, not a missing value. A missing value means that the
        // line has not been reached yet, and a caller that retries on it would never finish here.
        EXPECT_EQ(hex.hexLineAt(18750), HexLine{});
    }
}

TEST_F(EntryPreviewTest, FarLineOfALargeStreamIsReachedInBoundedSteps) {
    EntryPreview hex = preview(5);
    const std::uint64_t last = hex.hexLineCount() - 1;
    EXPECT_EQ(last, (std::uint64_t{40} << 20) / 16 - 1);
    // Counts the calls that return without the line. Each call does a limited share of the
    // decoding, which keeps a window responsive, and the caller asks again. The limit of 10 turns
    // a line that never arrives into a failure instead of an endless loop.
    int steps = 0;
    std::optional<HexLine> line;
    EXPECT_TRUE(hex.hexLineReady(1000));
    EXPECT_FALSE(hex.hexLineReady(last));
    while (!(line = hex.hexLineAt(last)) && steps < 10) ++steps;
    EXPECT_EQ(steps, 2);  // 16 MiB, then 32 MiB decoded, then the line's piece read
    EXPECT_TRUE(hex.hexLineReady(last));
    EXPECT_EQ(line, hexLine(last * 16, databin::ByteView(Bytes(16, 0)), 8));
    // The neighbouring line comes on the first call, without any retry.
    EXPECT_EQ(hex.hexLineAt(last - 1), hexLine((last - 1) * 16, databin::ByteView(Bytes(16, 0)), 8));
    // Copying waits for its lines, near and far.
    const std::string zeros = "  00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00  ................\n";
    EXPECT_EQ(hex.hexText({1, last}), "00000010" + zeros + "027ffff0" + zeros);
}

TEST_F(EntryPreviewTest, DamagedEntryShowsWhatDecodesAndItsProblem) {
    EntryPreview damaged = preview(4);
    // The broken stream still decodes at its start, and those first bytes are enough to choose the
    // view.
    EXPECT_EQ(damaged.kind(), PreviewKind::Hex);
    EXPECT_EQ(damaged.hexLineAt(0), hexLine(0, databin::ByteView(binary).first(16), 8));
    (void)damaged.hexLineAt(18000);  // past the fault
    // Checked only after the far line was requested, because the reading has to run into the fault
    // before the problem is sure to be known.
    EXPECT_NE(damaged.problemLine().find("Entry 4"), std::string::npos) << damaged.problemLine();
    // The line count drops to what could be decoded, below the 18,750 lines of the intact content.
    // A view has to ask for it again after reading.
    EXPECT_LT(damaged.hexLineCount(), (binary.size() + 15) / 16);
}

}  // namespace
}  // namespace gui
