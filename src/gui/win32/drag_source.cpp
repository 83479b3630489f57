// dragOut: an IDataObject offering CF_HDROP alone and an IDropSource that marks the moment the
// mouse button is let go. Until then the target may ask for the files' names (Explorer does, to
// show what it would do) and gets them, with nothing written yet; from then on a request for them
// writes the files first, once.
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
    bool stopRequested() const override { return dialog_ != nullptr && dialog_->HasUserCancelled(); }

private:
    IProgressDialog* dialog_ = nullptr;
};

class DataObject final : public IDataObject {
public:
    DataObject(HWND owner, const std::string& archivePath, const DraggedEntries& dragged, PrivateFolder& folder)
        : owner_(owner), archivePath_(archivePath), dragged_(dragged), folder_(folder) {}

    void letGo() { dropped_ = true; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IDataObject
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        const HRESULT offered = QueryGetData(format);
        if (offered != S_OK) return offered;
        if (dir_.empty()) dir_ = folder_.newSubfolder(L"drop");
        if (dir_.empty()) return E_OUTOFMEMORY;
        if (dropped_ && !written_ && !write()) return E_ABORT;  // cancelled or failed: the target gets no file
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = fileList();
        medium->pUnkForRelease = nullptr;
        return medium->hGlobal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
        if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC hdrop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &hdrop, formats);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    ~DataObject() = default;

    // Writes the files into their folder, showing the progress of a large drop; a write cancelled
    // or failed leaves none of them.
    bool write() {
        std::string lines;
        bool done = false;
        if (dropShowsProgress(dragged_)) {
            DropProgress progress(owner_, dragged_);
            done = writeEntryFiles(archivePath_, dragged_.entryNumbers, toLibrary(dir_), lines, &progress);
        } else {
            done = writeEntryFiles(archivePath_, dragged_.entryNumbers, toLibrary(dir_), lines);
        }
        if (!done) {
            std::error_code ignored;
            for (const std::string& path : draggedPaths(dragged_, toLibrary(dir_), '\\')) {
                std::filesystem::remove(std::filesystem::path(fromLibrary(path)), ignored);
            }
            return false;
        }
        written_ = true;
        return true;
    }

    // The DROPFILES block: the files' full paths, each ended by a null, the last by two.
    HGLOBAL fileList() const {
        std::wstring paths;
        for (const std::string& path : draggedPaths(dragged_, toLibrary(dir_), '\\'))
            paths += fromLibrary(path) + L'\0';
        paths += L'\0';
        const SIZE_T size = sizeof(DROPFILES) + paths.size() * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        if (memory == nullptr) return nullptr;
        auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
        block->pFiles = sizeof(DROPFILES);
        block->fWide = TRUE;
        std::memcpy(reinterpret_cast<BYTE*>(block) + sizeof(DROPFILES), paths.data(), paths.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        return memory;
    }

    std::atomic<ULONG> references_{1};
    HWND owner_;
    std::string archivePath_;
    DraggedEntries dragged_;
    PrivateFolder& folder_;
    std::wstring dir_;
    bool dropped_ = false;
    bool written_ = false;
};

class DropSource final : public IDropSource {
public:
    explicit DropSource(DataObject& data) : data_(data) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDropSource) {
            *object = static_cast<IDropSource*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on dragOut()'s stack for the whole drag.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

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

void dragOut(HWND owner, const std::string& archivePath, const DraggedEntries& dragged, PrivateFolder& folder) {
    if (dragged.entryNumbers.empty()) return;
    auto* data = new DataObject(owner, archivePath, dragged, folder);
    DropSource source(*data);
    DWORD effect = DROPEFFECT_NONE;
    DoDragDrop(data, &source, DROPEFFECT_COPY, &effect);
    data->Release();
}

}  // namespace gui::win32
