// dragOut: an IDataObject and an IDropSource that marks the moment the mouse button is let go.
// The files are offered as paths (CF_HDROP) and as virtual files (their names, then each one's
// content as a stream). Until the drop a target may ask for the names, to show what a drop would
// do, and gets them with nothing written yet; from then on a request for the files writes them
// first, once; the streams read those files.
#include "gui/win32/drag_source.h"

#include <oleidl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "gui/win32/text.h"

namespace gui::win32 {
namespace {

// The shell's progress window as the extract's observer; its Cancel stops the extract.
class DropProgress final : public databin::ProgressObserver {
public:
    // Without the progress dialog the extract still runs: dialog_ stays null, update() does
    // nothing and stopRequested() is false.
    DropProgress(HWND owner, const DraggedEntries& dragged) {
        if (FAILED(CoCreateInstance(CLSID_ProgressDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IProgressDialog,
                                    reinterpret_cast<void**>(&dialog_)))) {
            return;
        }
        dialog_->SetTitle(fromLibrary(dropProgressTitle(dragged)).c_str());
        dialog_->StartProgressDialog(owner, nullptr, PROGDLG_NORMAL | PROGDLG_AUTOTIME, nullptr);
    }
    ~DropProgress() override {
        if (dialog_ == nullptr) return;
        // Stopping takes the window off the screen; releasing alone is not the way to close it, so
        // this comes first.
        dialog_->StopProgressDialog();
        dialog_->Release();
    }
    DropProgress(const DropProgress&) = delete;
    DropProgress& operator=(const DropProgress&) = delete;

    void update(const databin::WalkProgress& progress) override {
        if (dialog_ == nullptr) return;
        dialog_->SetProgress64(progress.entriesDone, progress.entryCount);
        dialog_->SetLine(2, fromLibrary(dropProgressLine(progress)).c_str(), FALSE, nullptr);
    }
    void clear() override {}
    // Polled by the extract through the observer interface: the user's Cancel only sets a flag in
    // the dialog, and the work stops when this is next asked.
    bool stopRequested() const override { return dialog_ != nullptr && dialog_->HasUserCancelled(); }

private:
    IProgressDialog* dialog_ = nullptr;
};

// Registering the same name gives the same number to every program in the session, which is how
// source and target agree on the format. The static keeps it after the first call.
CLIPFORMAT fileDescriptorFormat() {
    static const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_FILEDESCRIPTORW));
    return format;
}
CLIPFORMAT fileContentsFormat() {
    static const auto format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_FILECONTENTS));
    return format;
}

// Serves the drop target's requests in two phases. Before letGo() it gives names and paths without
// writing; after it the first request for paths or contents runs write(), and later ones use the
// same files. dir_, dropped_, written_ and failed_ carry that state from one GetData call to the
// next.
class DataObject final : public IDataObject {
public:
    DataObject(HWND owner, const std::string& archivePath, const DraggedEntries& dragged, PrivateFolder& folder)
        : owner_(owner), archivePath_(archivePath), dragged_(dragged), folder_(folder) {}

    // DropSource calls this just before it reports the drop, so it is set by the time the target
    // receives the drop and asks for the files.
    void letGo() { dropped_ = true; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            // The caller gets a reference of its own and must release it.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        // The object deletes itself with its last reference, so it must be created with new and
        // never live on the stack.
        if (left == 0) delete this;
        return left;
    }

    // IDataObject
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // Also checks lindex for file contents, which makes the indexing further down stay in
        // range.
        const HRESULT offered = QueryGetData(format);
        if (offered != S_OK) return offered;
        // Made on the first request and kept, so that the paths told to the target during the drag
        // are the ones the files are written to later.
        if (dir_.empty()) dir_ = folder_.newSubfolder(L"drop");
        if (dir_.empty()) return E_OUTOFMEMORY;
        *medium = {};
        // The cleared medium has a null pUnkForRelease, which makes whatever is put in it the
        // target's to free through ReleaseStgMedium.
        if (format->cfFormat == fileDescriptorFormat()) {
            medium->tymed = TYMED_HGLOBAL;
            medium->hGlobal = descriptors();
            return medium->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
        }
        if (format->cfFormat == fileContentsFormat() && !dropped_) return E_UNEXPECTED;  // read only once dropped
        // A request for descriptors has returned before this, so names alone never start the
        // extract. During the drag a CF_HDROP request passes by and gets the paths of files that
        // do not exist yet.
        if (dropped_ && !written_ && !write()) return E_ABORT;  // cancelled or failed: the target gets no file
        if (format->cfFormat == fileContentsFormat()) {
            // The target asks by the index of a name it got from descriptors(), so draggedPaths
            // has to keep the order of dragged_.names.
            const std::wstring path =
                fromLibrary(draggedPaths(dragged_, toLibrary(dir_), '\\')[static_cast<std::size_t>(format->lindex)]);
            medium->tymed = TYMED_ISTREAM;
            return SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE,
                                          nullptr, &medium->pstm);
        }
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = fileList();
        return medium->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        const bool contents = format->cfFormat == fileContentsFormat();
        if (format->cfFormat != CF_HDROP && format->cfFormat != fileDescriptorFormat() && !contents) {
            return DV_E_FORMATETC;
        }
        // tymed is a set of bits: a target may accept several media, and it is enough that the one
        // used here is among them, a stream for contents and global memory for the rest.
        if ((format->tymed & (contents ? TYMED_ISTREAM : TYMED_HGLOBAL)) == 0) return DV_E_TYMED;
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        // Only contents are asked for file by file; for the other two formats lindex is ignored,
        // since one block covers all files.
        if (contents && (format->lindex < 0 || static_cast<std::size_t>(format->lindex) >= dragged_.names.size())) {
            return DV_E_LINDEX;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // COM wants this pointer cleared even when the method is not implemented, so that the
        // caller does not try to free it.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        // Listed in order of preference, real paths first. These must stay in step with what
        // QueryGetData accepts, and the 3 below with the number of entries.
        FORMATETC offered[] = {
            {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
            {fileDescriptorFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
            {fileContentsFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM},
        };
        return SHCreateStdEnumFmtEtc(3, offered, formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // Private, so that only Release() can end the object.
    ~DataObject() = default;

    // Writes the files into their folder, showing the progress of a large drop; a write cancelled
    // or failed leaves none of them.
    bool write() {
        if (failed_) return false;
        // Stays set if the write is left by an exception, too.
        failed_ = true;  // until it is done: a target that asks again after a Cancel gets nothing either
        std::string lines;
        bool done = false;
        // The observer lives only inside this branch, so the progress window is gone before the
        // cleanup below starts.
        if (dropShowsProgress(dragged_)) {
            DropProgress progress(owner_, dragged_);
            done = writeEntryFiles(archivePath_, dragged_.entryNumbers, toLibrary(dir_), lines, &progress);
        } else {
            done = writeEntryFiles(archivePath_, dragged_.entryNumbers, toLibrary(dir_), lines);
        }
        if (!done) {
            std::error_code ignored;
            // Goes through all the paths, as it is not known here how far the write got. A file
            // that was never written is no error for remove, and with the error code it does not
            // throw on others.
            for (const std::string& path : draggedPaths(dragged_, toLibrary(dir_), '\\')) {
                std::filesystem::remove(std::filesystem::path(fromLibrary(path)), ignored);
            }
            return false;
        }
        failed_ = false;
        written_ = true;
        return true;
    }

    // The FILEGROUPDESCRIPTORW block: the files' names, for a target that takes virtual files
    // (their contents then come one by one as streams).
    HGLOBAL descriptors() const {
        const std::size_t count = dragged_.names.size();
        // FILEGROUPDESCRIPTORW already holds one FILEDESCRIPTORW, so three names need room for two
        // more. There must be at least one name, or count - 1 would wrap round.
        const SIZE_T size = sizeof(FILEGROUPDESCRIPTORW) + (count - 1) * sizeof(FILEDESCRIPTORW);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (memory == nullptr) return nullptr;
        auto* group = static_cast<FILEGROUPDESCRIPTORW*>(GlobalLock(memory));
        group->cItems = static_cast<UINT>(count);
        for (std::size_t i = 0; i < count; ++i) {
            FILEDESCRIPTORW& file = group->fgd[i];
            // Asks the target to show its own progress while it copies. The fields left at zero
            // are not announced in dwFlags, so the target does not rely on them.
            file.dwFlags = FD_PROGRESSUI;
            // Copies at most MAX_PATH - 1 characters and always ends with a null; a longer name is
            // cut to fit the fixed array.
            lstrcpynW(file.cFileName, fromLibrary(dragged_.names[i]).c_str(), MAX_PATH);
        }
        GlobalUnlock(memory);
        return memory;
    }

    // The DROPFILES block: the files' full paths, each ended by a null, the last by two.
    HGLOBAL fileList() const {
        // Two files give "first\0second\0\0": the loop ends each path with a null, and the one
        // added after it closes the list.
        std::wstring paths;
        for (const std::string& path : draggedPaths(dragged_, toLibrary(dir_), '\\'))
            paths += fromLibrary(path) + L'\0';
        paths += L'\0';
        const SIZE_T size = sizeof(DROPFILES) + paths.size() * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (memory == nullptr) return nullptr;
        auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
        // The offset in bytes from the block's start to the first path, which follows the header
        // directly. fWide tells the target that the paths are UTF-16.
        block->pFiles = sizeof(DROPFILES);
        block->fWide = TRUE;
        std::memcpy(reinterpret_cast<BYTE*>(block) + sizeof(DROPFILES), paths.data(), paths.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        return memory;
    }

    // Starts at 1 for the creator's own reference, which dragOut gives up at its end.
    std::atomic<ULONG> references_{1};
    HWND owner_;
    std::string archivePath_;
    DraggedEntries dragged_;
    // Held by reference, unlike the path and the entries, which are copied. The folder must
    // outlive this object, and a target may keep the object after the drag is over.
    PrivateFolder& folder_;
    std::wstring dir_;
    bool dropped_ = false;
    bool written_ = false;
    bool failed_ = false;
};

class DropSource final : public IDropSource {
public:
    explicit DropSource(DataObject& data) : data_(data) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDropSource) {
            *object = static_cast<IDropSource*>(this);
            // No AddRef is needed here: the counts below are constants, because the stack and not
            // the count ends this object's life.
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on dragOut()'s stack for the whole drag.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // OLE calls this as the keys or mouse buttons change. The drag goes on while either button is
    // held, so one begun with the right button works too; Escape ends it without letGo(), and
    // nothing gets written.
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keys) override {
        if (escapePressed) return DRAGDROP_S_CANCEL;
        if ((keys & (MK_LBUTTON | MK_RBUTTON)) != 0) return S_OK;
        data_.letGo();
        return DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

private:
    DataObject& data_;
};

}  // namespace

// Returns only when the drag has ended, as DoDragDrop runs its own message loop. The calling
// thread must have called OleInitialize. Only copying is offered, so the resulting effect is not
// looked at.
void dragOut(HWND owner, const std::string& archivePath, const DraggedEntries& dragged, PrivateFolder& folder) {
    if (dragged.entryNumbers.empty()) return;
    auto* data = new DataObject(owner, archivePath, dragged, folder);
    DropSource source(*data);
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
    // Gives up the creator's reference instead of deleting: a target still reading the files may
    // hold one of its own.
    data->Release();
}

}  // namespace gui::win32
