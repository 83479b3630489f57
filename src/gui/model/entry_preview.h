// The preview of one entry: which view suits it and what that view shows (the first part of its
// text, the bytes of its image, any line of its hex), read from the archive in pieces, so that
// an entry of any size previews in bounded memory and at once. Reads on the calling thread:
// each call reads at most one piece (kHexPieceSize, the text cap or the image cap).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "databin/format/entry_piece.h"
#include "databin/read/list.h"
#include "gui/model/hex_lines.h"
#include "gui/model/preview_kind.h"

namespace gui {

// The hex lines are read this many bytes at a time, and the view is chosen from the first ones.
inline constexpr std::size_t kHexPieceSize = std::size_t{64} << 10;
// Text beyond this is not shown; an image larger than this is shown in hex.
inline constexpr std::size_t kTextCap = std::size_t{1} << 20;
inline constexpr std::uint64_t kImageCap = std::uint64_t{64} << 20;
// Copying hex lines copies at most this many (8 MiB of text): a whole large entry is no clipboard's.
inline constexpr std::size_t kMostCopiedHexLines = 100000;
// What one request for a hex line decodes at most before it gives up its turn: about 50 ms.
inline constexpr std::uint64_t kHexStepSize = std::uint64_t{16} << 20;

// The caption while no row is focused.
inline constexpr std::string_view kNoPreviewCaption = "Select an entry to preview it.";

// Where the listed entry's content lies in the listed archive.
databin::EntryPlace placeOf(const databin::Listing& listing, const databin::ListedEntry& entry);

class EntryPreview {
public:
    // The entry at `place` of the archive at `archivePath`, named `name`: reads its first piece
    // and chooses its view.
    EntryPreview(std::string archivePath, const databin::EntryPlace& place, std::string name);

    std::uint32_t entryNumber() const { return reader_.place().entryNumber; }
    PreviewKind kind() const { return kind_; }
    // The line above the view: the name, what it is and its size, e.g.
    // "0012.txt — text, UTF-8, 1,234 bytes". An image's comes from imageCaption().
    std::string caption() const;
    // The line above a decoded image: "0012.png — 640 × 480 PNG, 12,345 bytes".
    std::string imageCaption(int width, int height) const;
    // The line above an image that could not be decoded, shown in hex instead.
    std::string undecodedImageCaption() const;
    // What is wrong with the entry, as the damaged entries' pane words it, once a read met it;
    // or that the archive could not be read. Empty while nothing is known to be wrong.
    const std::string& problemLine() const { return problemLine_; }

    // Text: the first kTextCap bytes as UTF-8, and a last line saying how much is not shown.
    std::string text();
    // Image: the bytes to decode (up to the fault, if the entry is damaged).
    std::vector<std::uint8_t> imageBytes();
    // Hex: how many lines there are (known from the record's size until the content's end is
    // read) and any one of them; a line past the content's end is empty. A line far into a
    // compressed entry takes more than one call: each decodes at most kHexStepSize towards it,
    // so that the window stays responsive, and gives nothing until the line is there.
    std::uint64_t hexLineCount() const;
    std::optional<HexLine> hexLineAt(std::uint64_t line);
    // True when hexLineAt(line) gives the line at once.
    bool hexLineReady(std::uint64_t line) const;
    // The lines `lines` as copied text, one a line, however long reaching them takes.
    std::string hexText(const std::vector<std::uint64_t>& lines);

private:
    std::size_t read(std::uint64_t offset, std::span<std::uint8_t> out);
    std::uint64_t contentSize() const;
    std::string sizeText() const;

    std::string archivePath_;
    std::string name_;
    databin::EntryPieceReader reader_;
    PreviewKind kind_ = PreviewKind::Hex;
    std::optional<ImageFormat> imageFormat_;
    std::optional<TextEncoding> encoding_;
    std::string problemLine_;
    std::vector<std::uint8_t> piece_;  // the hex piece that starts at pieceOffset_
    std::uint64_t pieceOffset_ = 0;
};

}  // namespace gui
