// drop_target.exe FOLDER: a window titled "drop target" that takes files dropped on it through
// OLE and copies them into FOLDER, as Explorer does: the files named (CF_HDROP) into FOLDER, the
// virtual files (file descriptors and contents) into FOLDER\virtual. For the window's end-to-end
// test of dragging rows out, since Wine hands no OLE drag to X programs.
#include <windows.h>

#include <oleidl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

namespace {

// Set once from the command line before the window exists, then read by both copy functions on
// each drop.
std::wstring target;

void copyNamedFiles(IDataObject* data) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    // A drag that offers no named files ends here, and Drop() still goes on to the virtual ones.
    if (FAILED(data->GetData(&format, &medium))) return;
    const auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length returned leaves out the terminating null, so one more is reserved for it; the
        // second call returns the characters copied, and resize() cuts the null off again.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        // Without a backslash, npos + 1 wraps to 0 and the whole path is taken as the name.
        const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
        CopyFileW(path.c_str(), (target + L"\\" + name).c_str(), FALSE);
    }
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
}

void copyVirtualFiles(IDataObject* data) {
    // Registering the same name gives the same number in every program, which is how this one and
    // the drag's source agree on the format.
    const auto descriptorFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_FILEDESCRIPTORW));
    const auto contentsFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_FILECONTENTS));
    FORMATETC format{descriptorFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium))) return;
    const std::wstring folder = target + L"\\virtual";
    // Made only once descriptors have arrived, so a drop without virtual files leaves no such
    // folder; one that already exists is used as it is.
    CreateDirectoryW(folder.c_str(), nullptr);
    // Points into the locked memory, which therefore stays locked until the loop is done.
    const auto* group = static_cast<const FILEGROUPDESCRIPTORW*>(GlobalLock(medium.hGlobal));
    for (UINT i = 0; i < group->cItems; ++i) {
        // The index picks which file's contents are wanted, in the order of the descriptors, and
        // they are asked for as a stream.
        FORMATETC contents{contentsFormat, nullptr, DVASPECT_CONTENT, static_cast<LONG>(i), TYMED_ISTREAM};
        STGMEDIUM stream{};
        // A file whose contents cannot be had is skipped before anything is created for it, and
        // the others still follow.
        if (FAILED(data->GetData(&contents, &stream))) continue;
        const std::wstring path = folder + L"\\" + group->fgd[i].cFileName;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        char block[65536];
        ULONG got = 0;
        DWORD written = 0;
        // Reading at the end of a stream may still report success, so the loop also stops when no
        // bytes came.
        while (SUCCEEDED(stream.pstm->Read(block, sizeof block, &got)) && got > 0) {
            WriteFile(file, block, got, &written, nullptr);
        }
        CloseHandle(file);
        ReleaseStgMedium(&stream);
    }
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
}

class DropTarget final : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IDropTarget) {
            *object = static_cast<IDropTarget*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives as long as the program
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Masking leaves copy if the source allows it and no effect otherwise, so a source that only
    // moves is refused.
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    // Both kinds are copied before this returns, while the source's data object is still there to
    // be asked.
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
        copyNamedFiles(data);
        copyVirtualFiles(data);
        *effect = DROPEFFECT_COPY;
        return S_OK;
    }
};

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// Returns 2 for a wrong command line, 1 when OLE cannot start, and 0 once the window has been
// closed.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2) return 2;
    target = argv[1];
    // RegisterDragDrop needs OLE started on this thread, and drops are then delivered through the
    // message loop below.
    if (FAILED(OleInitialize(nullptr))) return 1;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"DropTarget";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowW(L"DropTarget", L"drop target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 900, 740, 300,
                                      150, nullptr, nullptr, instance, nullptr);
    // Lives on the stack until the function ends, past the loop in which OLE calls it.
    DropTarget dropTarget;
    RegisterDragDrop(window, &dropTarget);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    RevokeDragDrop(window);
    OleUninitialize();
    return 0;
}
