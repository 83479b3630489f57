// EntryPreview: the archive opened for each read and closed after, so that the preview never
// keeps an update from holding it; the entry's problem worded as the damaged entries' pane
// words it.
#include "gui/model/entry_preview.h"

#include <algorithm>
#include <utility>

#include "gui/model/message_events.h"
#include "gui/model/window_texts.h"

namespace gui {
namespace {

// Set between an entry's name and what is said about it, so that all the captions read alike.
constexpr std::string_view kDash = " \u2014 ";

}  // namespace

databin::EntryPlace placeOf(const databin::Listing& listing, const databin::ListedEntry& entry) {
    // A content position at or past the archive's end leaves 0 bytes; subtracting without the test
    // would wrap to a huge unsigned number.
    const std::uint64_t available = entry.dataPos < listing.archiveSize ? listing.archiveSize - entry.dataPos : 0;
    // The bytes present go beside the size the record states, and both are kept. In an archive of
    // 1000 bytes, an entry at 900 with a stored size of 200 gets 100 present and 200 stated.
    return {entry.entryNumber, entry.dataPos, std::min<std::uint64_t>(entry.storedSize, available),
            entry.storedSize,  entry.size,    entry.compressed};
}

EntryPreview::EntryPreview(std::string archivePath, const databin::EntryPlace& place, std::string name)
    : archivePath_(std::move(archivePath)), name_(std::move(name)), reader_(place) {
    // The buffer is made full size first, because read() fills only the span it is given, and is
    // then cut to what arrived. It serves as hex piece 0, matching pieceOffset_'s initial 0, so
    // the first hex lines need no second read.
    piece_.resize(kHexPieceSize);
    piece_.resize(read(0, piece_));
    // Asked after the read, which may have found the content's real end. When more content
    // follows, a character split by the piece's end does not count against its being text.
    const bool cut = piece_.size() < contentSize();
    imageFormat_ = imageFormatOf(piece_);
    encoding_ = textEncodingOf(piece_, cut);
    // An image above kImageCap stays Hex: the text branch asks for no image format, so a
    // recognised image is never shown as text.
    if (imageFormat_ && place.size <= kImageCap) {
        kind_ = PreviewKind::Image;
    } else if (!imageFormat_ && encoding_) {
        kind_ = PreviewKind::Text;
    }
}

std::size_t EntryPreview::read(std::uint64_t offset, std::span<std::uint8_t> out) {
    const std::optional<platform::File> archive = platform::File::openForRead(archivePath_);
    // Returning 0 lets callers shrink their buffers to nothing, without a failure path of their
    // own.
    if (!archive) {
        problemLine_ = "The archive cannot be read.";
        return 0;
    }
    // A fresh sink for each read, so the problem found below belongs to this read. problemLine_ is
    // replaced by a later problem but never cleared by a read that goes well.
    MessageEvents events;
    const std::size_t got = reader_.read(*archive, offset, out, events);
    if (!events.damaged().empty()) {
        problemLine_ = damagedText(events.damaged());
        while (!problemLine_.empty() && problemLine_.back() == '\n') problemLine_.pop_back();
    }
    return got;
}

// The content's length: the record's size until a read has found where the content ends.
std::uint64_t EntryPreview::contentSize() const { return reader_.knownEnd().value_or(reader_.place().size); }

// The size the record states, even when a read has found that the content ends elsewhere.
std::string EntryPreview::sizeText() const { return byteCount(reader_.place().size) + " bytes"; }

std::string EntryPreview::caption() const {
    std::string text = name_ + std::string(kDash);
    // Text is chosen only when an encoding was found, so encoding_ holds a value here.
    if (kind_ == PreviewKind::Text) text += "text, " + std::string(encodingName(*encoding_)) + ", ";
    return text + sizeText();
}

// Call this only for an entry recognised as an image: imageFormat_ is dereferenced without a test.
// The same holds for undecodedImageCaption().
std::string EntryPreview::imageCaption(int width, int height) const {
    return name_ + std::string(kDash) + std::to_string(width) + " \u00d7 " + std::to_string(height) + " " +
           std::string(imageFormatName(*imageFormat_)) + ", " + sizeText();
}

std::string EntryPreview::undecodedImageCaption() const {
    return name_ + std::string(kDash) + "a " + std::string(imageFormatName(*imageFormat_)) +
           " image that cannot be decoded, in hex, " + sizeText();
}

std::string EntryPreview::text() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(contentSize(), kTextCap)));
    bytes.resize(read(0, bytes));
    std::string text = textAsUtf8(bytes, encoding_.value_or(TextEncoding::Utf8));
    // The note appears only when the cap stopped the text, not when a read ended early. For
    // 1,500,000 bytes of content, 1,048,576 are shown and the note counts 451,424.
    if (contentSize() > bytes.size() && bytes.size() == kTextCap) {
        text += "\n[The rest, " + byteCount(contentSize() - bytes.size()) + " bytes, is not shown.]\n";
    }
    return text;
}

std::vector<std::uint8_t> EntryPreview::imageBytes() {
    // Allocates no more than kImageCap, whatever size the record states.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(contentSize(), kImageCap)));
    bytes.resize(read(0, bytes));
    return bytes;
}

// Rounds up, so a partly filled last line counts: 17 bytes give (17 + 15) / 16 = 2 lines, and no
// bytes give 0.
std::uint64_t EntryPreview::hexLineCount() const { return (contentSize() + kHexLineBytes - 1) / kHexLineBytes; }

std::optional<HexLine> EntryPreview::hexLineAt(std::uint64_t line) {
    const std::uint64_t offset = line * kHexLineBytes;
    const std::uint64_t pieceOffset = offset - offset % kHexPieceSize;
    if (pieceOffset != pieceOffset_) {
        // What the reader still has to pass to reach the piece. With 40 MiB to go, this call reads
        // at 16 MiB further on and gives nothing, which tells the caller to ask again; an empty
        // line instead ends the asking.
        const std::uint64_t skip = reader_.skipBefore(pieceOffset);
        if (skip > kHexStepSize) {
            // A step of the way: reading one byte further on decodes up to it.
            std::uint8_t byte = 0;
            (void)read(pieceOffset - skip + kHexStepSize, std::span(&byte, 1));
            // No step made (the archive cannot be read): the line stays empty.
            return reader_.skipBefore(pieceOffset) < skip ? std::nullopt : std::optional(HexLine{});
        }
        piece_.resize(kHexPieceSize);
        piece_.resize(read(pieceOffset, piece_));
        // Set together with piece_: the test above trusts that the two describe the same piece.
        pieceOffset_ = pieceOffset;
    }
    const std::size_t from = static_cast<std::size_t>(offset - pieceOffset);
    // The line lies past the content's end, or past the point where the read stopped.
    if (from >= piece_.size()) return HexLine{};
    const std::size_t count = std::min<std::size_t>(kHexLineBytes, piece_.size() - from);
    // The digits come from the whole content's size, not from this offset, so that all lines have
    // equally wide offsets.
    return gui::hexLine(offset, databin::ByteView(piece_).subspan(from, count), offsetDigits(contentSize()));
}

bool EntryPreview::hexLineReady(std::uint64_t line) const {
    const std::uint64_t offset = line * kHexLineBytes;
    const std::uint64_t pieceOffset = offset - offset % kHexPieceSize;
    // Must match the conditions in hexLineAt(): either the piece is held already, or it is within
    // one step.
    return pieceOffset == pieceOffset_ || reader_.skipBefore(pieceOffset) <= kHexStepSize;
}

std::string EntryPreview::hexText(const std::vector<std::uint64_t>& lines) {
    std::string text;
    for (const std::uint64_t number : lines) {
        std::optional<HexLine> line;
        // The loop ends because hexLineAt() gives nothing only after a step that came closer. When
        // no step can be made it gives an empty line, which is copied as blanks.
        while (!(line = hexLineAt(number))) {}
        text += lineText(*line) + "\n";
    }
    return text;
}

}  // namespace gui
