// databin-gui.exe: the archive browser's entry. Opens the archive named on the command line (a
// file dropped onto the program arrives so), then runs the window's message loop. With --verify
// before the archive it checks it once open (Explorer's Verify); --register and --unregister
// change Explorer's file types and end without a window.
// windows.h first: the others build on its types.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string_view>

#include "gui/win32/main_window.h"
#include "gui/win32/shell_registry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring_view first = argv != nullptr && argc > 1 ? argv[1] : L"";
    if (first == L"--register" || first == L"--unregister") {
        const bool registering = first == L"--register";
        LocalFree(argv);
        return gui::win32::runRegistrationCommand(registering);
    }
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    if (FAILED(OleInitialize(nullptr))) return 1;
    int status = 1;
    {
        gui::win32::MainWindow window;
        if (window.create(showCommand)) {
            if (first == L"--verify" && argc > 2) {
                window.open(argv[2], true);
            } else if (argc > 1) {
                window.open(argv[1]);
            }
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                if (window.translateAccelerator(message) || window.dialogNavigation(message)) continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            status = static_cast<int>(message.wParam);
        }
    }
    OleUninitialize();
    LocalFree(argv);
    return status;
}
