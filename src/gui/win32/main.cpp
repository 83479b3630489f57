// databin-gui.exe: the archive browser's entry. Opens the archive named on the command line (a
// file dropped onto the program arrives so), then runs the window's message loop.
// windows.h first: the others build on its types.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "gui/win32/main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    if (FAILED(OleInitialize(nullptr))) return 1;
    int status = 1;
    {
        gui::win32::MainWindow window;
        if (window.create(showCommand)) {
            int argc = 0;
            if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
                if (argc > 1) window.open(argv[1]);
                LocalFree(argv);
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
    return status;
}
