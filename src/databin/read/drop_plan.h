// What files and folders dropped onto the tool ask of it, decided by one rule for both places a
// drop lands: the console program started with the dropped paths (nothing shown there), and the
// window's entry list (which may show an archive, and may have a row under the cursor).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace databin {

// The folder a dropped archive is unpacked into is named after it: ARCHIVE_unpacked.
inline constexpr std::string_view kUnpackedSuffix = "_unpacked";

enum class DropAction {
    LookInto,            // the file is an archive to look into: the console unpacks it, the window opens it
    PutBack,             // the folder's files go back into the archive
    Replace,             // the file replaces the entry under the cursor
    ReplaceWithArchive,  // the same, but the file reads as an archive: it was more likely meant to be opened
    NotAccepted,         // nothing the tool takes
};

struct DropPlan {
    DropAction action = DropAction::NotAccepted;
    std::string archive;  // LookInto: the dropped file; PutBack: the archive the folder goes back into
    std::string source;   // PutBack: the folder; Replace and ReplaceWithArchive: the file
};

// Where the paths were dropped.
struct DropPlace {
    std::string shownArchive;  // the archive the window shows; empty on the console or an empty window
    bool onRow = false;        // a row of the shown archive is under the cursor
};

// One folder goes back into the archive shown or, with none shown, into ARCHIVE when it is named
// ARCHIVE_unpacked or "ARCHIVE_unpacked (N)" and ARCHIVE is a file. An archive and a folder
// dropped together: the folder goes back into that archive. One file dropped on a row replaces
// that entry, unless it is named *.databin (in any case); any other single file is looked into.
// Anything else is not accepted. Separators that end a path are dropped first.
DropPlan planDrop(std::vector<std::string> paths, const DropPlace& place);

// The archive that `folder` was unpacked into, going by its name: ARCHIVE for ARCHIVE_unpacked
// and for "ARCHIVE_unpacked (N)"; empty for any other name.
std::string archiveUnpackedInto(std::string_view folder);

// True when the file at `path` reads as an archive: its index is whole, with at least one entry,
// and every entry's record lies within the file. Reads only; reports nothing.
bool readsAsArchive(const std::string& path);

}  // namespace databin
