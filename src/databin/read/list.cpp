// Listing an archive: the walk over every entry's first bytes, and the aligned text table.
#include "databin/read/list.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "databin/format/printable.h"
#include "databin/read/archive_space.h"
#include "databin/read/entry_walk.h"

namespace databin {
namespace {

class ListSink : public EntrySink {
public:
    explicit ListSink(Listing& listing, const DataBinHeader& header) : listing_(listing), header_(header) {}

    void commit(const WalkedEntry& walked) override {
        if (!walked.lastPiece) return;  // a list reads only the first bytes: one piece
        ListedEntry& listed = listing_.entries.emplace_back();
        listed.entryNumber = walked.entryNumber;
        listed.name = walked.name;
        listed.size = walked.entry.size;
        listed.storedSize = walked.entry.storedSize;
        listed.compressed = walked.entry.isCompressed();
        listed.dataPos = dataPosFor(header_, walked.entry);
        if (walked.recordProblem) listed.problems.push_back(*walked.recordProblem);
        if (walked.readProblem) listed.problems.push_back(*walked.readProblem);
        listing_.contentBytes += walked.entry.size;
    }

private:
    Listing& listing_;
    const DataBinHeader header_;
};

std::string numberText(std::uint64_t value) { return std::to_string(value); }

std::string hexText(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

}  // namespace

Listing makeListing(const OpenArchive& archive) {
    const DataBin& dataBin = archive.dataBin;
    Listing listing;
    listing.archiveSize = dataBin.archiveSize;
    listing.header = dataBin.header();
    listing.entries.reserve(dataBin.entries.size());
    ListSink sink(listing, listing.header);
    walkEntries(dataBin, archive.file, EntrySelection::all(), ContentDepth::Prefix, sink);
    for (ListedEntry& listed : listing.entries) listed.recordPos = dataBin.recordPositions[listed.entryNumber];
    listing.unusedBytes = unusedBytes(dataBin);
    return listing;
}

std::string listingText(const Listing& listing) {
    struct Row {
        std::string cells[6];
    };
    std::vector<Row> rows;
    rows.reserve(listing.entries.size() + 1);
    rows.push_back({{"entry", "name", "size", "stored", "method", "data at"}});
    for (const ListedEntry& listed : listing.entries) {
        rows.push_back(
            {{numberText(listed.entryNumber), printable(listed.name), numberText(listed.size),
              numberText(listed.storedSize), listed.compressed ? "zlib" : "stored", hexText(listed.dataPos)}});
    }
    std::size_t widths[6] = {};
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < 6; ++c) widths[c] = std::max(widths[c], row.cells[c].size());
    }
    constexpr bool kRightAligned[6] = {true, false, true, true, false, false};
    std::string text;
    const auto appendRow = [&](const Row& row) {
        for (std::size_t c = 0; c < 6; ++c) {
            const std::string& cell = row.cells[c];
            const std::string padding(widths[c] - cell.size(), ' ');
            if (c != 0) text += "  ";
            if (kRightAligned[c]) text += padding;
            text += cell;
            if (!kRightAligned[c] && c != 5) text += padding;
        }
        text += '\n';
    };
    appendRow(rows[0]);
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        appendRow(rows[i + 1]);
        for (const EntryProblem& problem : listing.entries[i].problems) {
            text += "ERROR!! Entry " + numberText(problem.entryNumber) + ": " + describeProblem(problem) + "\n";
        }
    }
    text += numberText(listing.entries.size()) + " entries, " + numberText(listing.contentBytes) + " content bytes, " +
            numberText(listing.archiveSize) + " archive bytes, " + numberText(listing.unusedBytes) + " unused bytes\n";
    return text;
}

ReadOutcome listArchive(const std::string& archivePath, ListFormat format) {
    std::optional<OpenArchive> archive = openArchive(archivePath);
    if (!archive) return ReadOutcome::Unreadable;
    const Listing listing = makeListing(*archive);
    const std::string text = format == ListFormat::Json ? listingJson(listing) : listingText(listing);
    std::fwrite(text.data(), 1, text.size(), stdout);
    const bool damaged = std::any_of(listing.entries.begin(), listing.entries.end(),
                                     [](const ListedEntry& listed) { return !listed.problems.empty(); });
    return damaged ? ReadOutcome::Damaged : ReadOutcome::Sound;
}

}  // namespace databin
