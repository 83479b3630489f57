// Rows dragged out of the list onto Explorer, the desktop or any OLE drop target: a drag of
// files (CF_HDROP, and virtual files for targets that take those) whose files are written only
// once dropped, when the target asks for them, into a folder of the window's own, with the
// shell's progress window for a large drop. A drop cancelled there hands the target nothing.
#pragma once

#include <windows.h>

#include "gui/model/drag_out.h"
#include "gui/win32/private_folder.h"

namespace gui::win32 {

// Runs the drag of `dragged`, entries of the archive at `archivePath`, until the user lets go
// or gives up (Esc).
void dragOut(HWND owner, const std::string& archivePath, const DraggedEntries& dragged, PrivateFolder& folder);

}  // namespace gui::win32
