// What a file or folder dropped onto the window's list does, decided before the window acts.
#pragma once

#include <string>

namespace gui {

enum class DropAction {
    PutBack,             // a folder: its files go back into the shown archive
    Open,                // the file opens as the archive shown
    Replace,             // the file replaces the entry under the cursor; the question defaults to OK
    ReplaceWithArchive,  // the same, but the file reads as an archive: the question defaults to Cancel
};

// A folder is put back. A file named *.databin (in any case) opens wherever it lands, and so
// does any file dropped where no row is under the cursor (`onRow` false). Any other file dropped
// on a row replaces that entry, the more warily when it reads as an archive (readsAsArchive).
DropAction routeDrop(const std::string& path, bool isFolder, bool onRow);

// True when the file at `path` reads as an archive: its index is whole, with at least one entry,
// and every entry's record lies within the file. Reads only; prints nothing.
bool readsAsArchive(const std::string& path);

}  // namespace gui
