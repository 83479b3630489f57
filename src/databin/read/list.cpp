// Listing an archive: the walk over every entry's first bytes, and the aligned text table.
#include "databin/read/list.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <map>

#include "databin/format/entry_kind.h"
#include "databin/format/output_name.h"
#include "databin/format/printable.h"
#include "databin/read/archive_space.h"
#include "databin/read/entry_walk.h"

namespace databin {
namespace {

// Makes each walked entry's row and hands it over, with the count of each kind so far.
class ListSink : public EntrySink {
public:
    ListSink(const DataBin& dataBin, std::function<void(ListedEntry& listed)> take)
        : dataBin_(dataBin), header_(dataBin.header()), take_(std::move(take)) {}

    void commit(const WalkedEntry& walked) override {
        if (!walked.lastPiece) return;  // a list reads only the first bytes: one piece
        ListedEntry listed;
        listed.entryNumber = walked.entryNumber;
        listed.name = walked.name;
        listed.kind = entryKind(walked.content, namesCompanion(walked.name));
        listed.size = walked.entry.size;
        listed.storedSize = walked.entry.storedSize;
        listed.compressed = walked.entry.isCompressed();
        listed.dataPos = dataPosFor(header_, walked.entry);
        if (walked.recordProblem) listed.problems.push_back(*walked.recordProblem);
        if (walked.readProblem) listed.problems.push_back(*walked.readProblem);
        listed.recordPos = dataBin_.recordPositions[walked.entryNumber];
        contentBytes_ += listed.size;
        damaged_ = damaged_ || !listed.problems.empty();
        KindCount& count = byKind_[listed.kind];
        count.kind = listed.kind;
        ++count.entries;
        count.contentBytes += listed.size;
        take_(listed);
    }

    std::uint64_t contentBytes() const { return contentBytes_; }
    bool damaged() const { return damaged_; }

    // Most entries first, then by kind.
    std::vector<KindCount> kinds() const {
        std::vector<KindCount> kinds;
        kinds.reserve(byKind_.size());
        for (const auto& [kind, count] : byKind_) kinds.push_back(count);
        std::stable_sort(kinds.begin(), kinds.end(),
                         [](const KindCount& a, const KindCount& b) { return a.entries > b.entries; });
        return kinds;
    }

private:
    const DataBin& dataBin_;
    const DataBinHeader header_;
    std::function<void(ListedEntry& listed)> take_;
    std::uint64_t contentBytes_ = 0;
    bool damaged_ = false;
    std::map<std::string, KindCount> byKind_;
};

std::string numberText(std::uint64_t value) { return std::to_string(value); }

std::string hexText(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIX64, value);
    return text;
}

// Rows of cells as columns, each as wide as its widest cell, two blanks apart; the last cell of
// a row gets no padding.
template <std::size_t N>
std::string alignedRows(const std::vector<std::array<std::string, N>>& rows, const std::array<bool, N>& rightAligned,
                        const std::vector<std::string>& afterRow = {}) {
    std::array<std::size_t, N> widths{};
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < N; ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < N; ++c) {
            const std::string& cell = rows[r][c];
            const std::string padding(widths[c] - cell.size(), ' ');
            if (c != 0) text += "  ";
            if (rightAligned[c]) text += padding;
            text += cell;
            if (!rightAligned[c] && c + 1 != N) text += padding;
        }
        text += '\n';
        if (r < afterRow.size()) text += afterRow[r];
    }
    return text;
}

std::string problemLines(const ListedEntry& listed) {
    std::string text;
    for (const EntryProblem& problem : listed.problems) {
        text += "ERROR!! Entry " + numberText(problem.entryNumber) + ": " + describeProblem(problem) + "\n";
    }
    return text;
}

}  // namespace

Listing makeListing(const OpenArchive& archive) {
    const DataBin& dataBin = archive.dataBin;
    Listing listing;
    listing.archiveSize = dataBin.archiveSize;
    listing.header = dataBin.header();
    listing.entries.reserve(dataBin.entries.size());
    ListSink sink(dataBin, [&listing](ListedEntry& listed) { listing.entries.push_back(std::move(listed)); });
    walkEntries(dataBin, archive.file, EntrySelection::all(), ContentDepth::Prefix, sink);
    listing.contentBytes = sink.contentBytes();
    listing.unusedBytes = unusedBytes(dataBin);
    listing.kinds = sink.kinds();
    return listing;
}

std::string listingText(const Listing& listing) {
    std::vector<std::array<std::string, 7>> rows;
    std::vector<std::string> afterRow;  // each entry's error lines
    rows.reserve(listing.entries.size() + 1);
    rows.push_back({"entry", "name", "kind", "size", "stored", "method", "data at"});
    afterRow.emplace_back();
    for (const ListedEntry& listed : listing.entries) {
        rows.push_back({numberText(listed.entryNumber), printable(listed.name), printable(listed.kind),
                        numberText(listed.size), numberText(listed.storedSize), listed.compressed ? "zlib" : "stored",
                        hexText(listed.dataPos)});
        afterRow.push_back(problemLines(listed));
    }
    std::string text = alignedRows(rows, {true, false, false, true, true, false, false}, afterRow);
    text += numberText(listing.entries.size()) + " entries, " + numberText(listing.contentBytes) + " content bytes, " +
            numberText(listing.archiveSize) + " archive bytes, " + numberText(listing.unusedBytes) + " unused bytes\n";
    return text + kindsText(listing);
}

std::string kindsText(const Listing& listing) {
    std::vector<std::array<std::string, 3>> rows;
    rows.push_back({"kind", "entries", "content bytes"});
    for (const KindCount& count : listing.kinds) {
        rows.push_back({printable(count.kind), numberText(count.entries), numberText(count.contentBytes)});
    }
    return alignedRows(rows, {false, true, true});
}

std::string problemsText(const Listing& listing) {
    std::string text;
    for (const ListedEntry& listed : listing.entries) text += problemLines(listed);
    return text;
}

namespace {

// The JSON document of every entry written to standard output as the walk goes, so that memory
// does not grow with the count of entries. True when an entry is damaged.
bool writeJsonAsItGoes(const OpenArchive& archive) {
    const DataBin& dataBin = archive.dataBin;
    ListingJsonWriter writer([](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); });
    writer.begin(dataBin.archiveSize, dataBin.header());
    ListSink sink(dataBin, [&writer](ListedEntry& listed) { writer.entry(listed); });
    walkEntries(dataBin, archive.file, EntrySelection::all(), ContentDepth::Prefix, sink);
    writer.end(dataBin.entries.size(), sink.contentBytes(), dataBin.archiveSize, unusedBytes(dataBin), sink.kinds());
    return sink.damaged();
}

}  // namespace

ReadOutcome listArchive(const std::string& archivePath, ListFormat format, ListScope scope) {
    std::optional<OpenArchive> archive = openArchive(archivePath);
    if (!archive) return ReadOutcome::Unreadable;
    if (format == ListFormat::Json && scope == ListScope::Everything) {
        return writeJsonAsItGoes(*archive) ? ReadOutcome::Damaged : ReadOutcome::Sound;
    }
    const Listing listing = makeListing(*archive);
    const bool kindsOnly = scope == ListScope::KindsOnly;
    const std::string text = format == ListFormat::Json ? listingJson(listing, scope)
                             : kindsOnly                ? problemsText(listing) + kindsText(listing)
                                                        : listingText(listing);
    std::fwrite(text.data(), 1, text.size(), stdout);
    const bool damaged = std::any_of(listing.entries.begin(), listing.entries.end(),
                                     [](const ListedEntry& listed) { return !listed.problems.empty(); });
    return damaged ? ReadOutcome::Damaged : ReadOutcome::Sound;
}

}  // namespace databin
