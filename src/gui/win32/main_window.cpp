// MainWindow: Win32 messages in, ArchiveBrowser calls out; the model's state shown in controls.
#include "gui/win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "databin/read/drop_plan.h"
#include "gui/model/drag_out.h"
#include "gui/model/row_icons.h"
#include "gui/model/window_commands.h"
#include "gui/model/window_geometry.h"
#include "gui/model/window_texts.h"
#include "gui/win32/dialogs.h"
#include "gui/win32/drag_source.h"
#include "gui/win32/resource.h"
#include "gui/win32/shell_registry.h"
#include "gui/win32/text.h"

namespace gui::win32 {
namespace {

constexpr wchar_t kClassName[] = L"DatabinBrowser";
// It is posted, not sent, so that the worker goes on at once and the model's state is read on the
// window's own thread.
constexpr UINT kJobsChanged = WM_APP + 1;  // posted by the model's worker
constexpr UINT kSelectionChanged = WM_APP + 2;
// The timer that shows the focused row's preview once the selection rests, and how long it waits.
constexpr UINT_PTR kPreviewTimer = 1;
// In milliseconds. A selection that moves again within this time starts the wait anew, so holding
// an arrow key down does not load a preview for each row passed.
constexpr UINT kPreviewRest = 60;

// The ids of the view's own controls and of the recent archives' menu items; the commands' ids
// are the model's (WindowCommand).
enum ControlId : int {
    // The ids run from here for RecentArchives::kMaxCount items, and command() recognises them by
    // that range. It must end before kFilterBox and hold no WindowCommand id, or a command would
    // open an archive.
    kRecentFirst = 200,  // one per recent archive
    kFilterBox = 300,
    kList,
    kCancelButton,
};

UINT_PTR idOf(const CommandInfo& command) { return static_cast<UINT_PTR>(command.id); }

// Builds the menu bar from the model's tables. The recent archives' popup is handed back through
// recentMenu because showRecent() refills it later. The popups belong to the bar, and the bar to
// the window it is given to.
HMENU buildMenu(HMENU& recentMenu) {
    HMENU bar = CreateMenu();
    for (const Menu menu : kMenus) {
        HMENU popup = CreatePopupMenu();
        for (const CommandInfo* item : menuCommands(menu)) {
            const CommandInfo& command = *item;
            if (command.separatorBefore) AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(popup, MF_STRING, idOf(command), fromLibrary(menuText(command)).c_str());
            if (command.id == WindowCommand::Open) {
                recentMenu = CreatePopupMenu();
                AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(recentMenu),
                            fromLibrary(kRecentMenuTitle).c_str());
            }
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), fromLibrary(menuTitle(menu)).c_str());
    }
    return bar;
}

// The Windows key code for a shortcut's name. An F with more behind it is a function key: "F5"
// gives VK_F1 + 5 - 1, which is VK_F5, while a lone "F" is the letter. The name must not be empty,
// which buildAccelerators() sees to.
WORD virtualKey(std::string_view key) {
    if (key.size() > 1 && key.front() == 'F')
        return static_cast<WORD>(VK_F1 + std::stoi(std::string(key.substr(1))) - 1);
    if (key == "Esc") return VK_ESCAPE;
    if (key == "F3") return VK_F3;
    return static_cast<WORD>(key.front());  // a letter: its capital is its key's code
}

// Makes the shortcut table from the same command list as the menus. A shortcut therefore arrives
// as WM_COMMAND with the id its menu item has, and command() needs no case of its own for it.
HACCEL buildAccelerators() {
    std::vector<ACCEL> keys;
    for (const CommandInfo& command : kWindowCommands) {
        const Shortcut& shortcut = command.shortcut;
        if (shortcut.key.empty()) continue;
        // FVIRTKEY makes Windows read the key as a virtual key code. Without it the value would be
        // taken for a character, and the Ctrl and Shift flags would not count.
        const BYTE modifiers =
            static_cast<BYTE>(FVIRTKEY | (shortcut.ctrl ? FCONTROL : 0) | (shortcut.shift ? FSHIFT : 0));
        keys.push_back({modifiers, virtualKey(shortcut.key), static_cast<WORD>(command.id)});
    }
    return CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

// The system's DPI, at which Windows gives its metrics.
int screenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The DPI of the window's monitor: GetDpiForWindow where Windows has it (10, 1607 on), else the
// screen's, which is then the only one.
int windowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Looked up at run time and kept: importing the function directly would keep the program from
    // starting on a Windows that lacks it.
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    // The function answers 0 for a window handle it does not accept, which is treated like a
    // missing function.
    const int dpi = getDpiForWindow != nullptr ? static_cast<int>(getDpiForWindow(window)) : 0;
    return dpi != 0 ? dpi : screenDpi();
}

// Gives the window its first size at its monitor's DPI, moved as needed to lie within the
// monitor's work area.
void fitToMonitor(HWND window, int dpi) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const PixelSize size = initialWindowSize(dpi, {work.right - work.left, work.bottom - work.top});
    RECT now;
    GetWindowRect(window, &now);
    // On a work area from 0 to 1920, a window 1100 wide at 1000 is moved to 820, so that it ends
    // at 1920. The outer max comes last: a window wider than the work area keeps its left edge in
    // view, and the line below does the same for its top.
    const int left = std::max(work.left, std::min(now.left, work.right - size.width));
    const int top = std::max(work.top, std::min(now.top, work.bottom - size.height));
    SetWindowPos(window, nullptr, left, top, size.width, size.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring appTitle() { return fromLibrary(kWindowTitle); }

std::wstring windowText(HWND control) {
    // One more character than the length leaves room for the closing zero that GetWindowTextW
    // writes. The length may be given too large, so the text is then cut to the count really
    // copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Makes a visible child control of no size; layout() gives it its place. For a child window the
// menu argument carries the control's id, which comes back in its WM_COMMAND messages.
HWND child(HWND parent, const wchar_t* className, DWORD style, int id, DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// The callback holds this object's address, so the object must stay where it is as long as
// browser_ lives. window_ is read when the callback runs, not here.
MainWindow::MainWindow() : browser_([this] { PostMessageW(window_, kJobsChanged, 0, 0); }) {}

// Builds the window hidden, restores what was saved and shows it last. CreateWindowExW runs
// WM_NCCREATE and WM_CREATE before it returns, so the controls exist and dpi_ is set by the time
// the lines after it use them. False means that the class or the window could not be made.
bool MainWindow::create(int showCommand) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_DATABIN));
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_DATABIN), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour in place of a brush when it is given as the colour's number
    // plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) return false;
    // The menu must exist before the window: WM_CREATE ends in showModel(), which may refill
    // recentMenu_ and greys items of the window's menu.
    const HMENU menu = buildMenu(recentMenu_);
    window_ = CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, appTitle().c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 1100, 720, nullptr, menu, GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return false;
    fitToMonitor(window_, dpi_);
    accelerators_ = buildAccelerators();
    recentPath_ = settingsPath(L"recent.txt");
    browser_.recent() = RecentArchives::fromText(readSettings(recentPath_));
    showRecent();
    // This comes last because it also shows the window, which then appears at its saved place with
    // its columns and panes already set.
    applySettings(showCommand);
    UpdateWindow(window_);
    return true;
}

void MainWindow::open(const std::wstring& path, bool thenVerify) {
    // Set before the open is started, since showModel() reads it once the model reports a change.
    // An open without verifying clears a wish left from an earlier one.
    verifyOnOpen_ = thenVerify;
    browser_.open(toLibrary(path));
}

bool MainWindow::translateAccelerator(MSG& message) {
    return TranslateAcceleratorW(window_, accelerators_, &message) != 0;
}

bool MainWindow::dialogNavigation(MSG& message) {
    // Only Tab: the dialog manager would turn Enter and Esc into commands of its own.
    const bool tab = message.message == WM_KEYDOWN && message.wParam == VK_TAB;
    // True means that the message has been dealt with, and the loop must not dispatch it again.
    // The focus moves among the controls that have WS_TABSTOP, in the order in which they were
    // created.
    return tab && IsDialogMessageW(window_, &message) != 0;
}

// Links the window to its object. The pointer passed to CreateWindowExW arrives with WM_NCCREATE
// and is stored in the window; messages sent before that find no object and go to the default
// handling. window_ is set here too, because handle() needs it before CreateWindowExW has
// returned.
LRESULT CALLBACK MainWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // This needs the window's handle, so it cannot be made in the constructor. It must be
            // there before createControls(), whose showModel() may call it.
            editing_.emplace(window_, browser_, privateFolder_);
            createControls();
            return 0;
        case WM_SIZE:
            // Both bars size themselves when told. This comes before layout(), which reads their
            // heights to find the room between them.
            SendMessageW(status_, WM_SIZE, 0, 0);
            SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
            layout();
            return 0;
        case WM_DPICHANGED: {
            keepColumnWidths();  // at the old DPI, to scale them to the new one
            applyDpi(static_cast<int>(HIWORD(wParam)));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            // Windows suggests a rectangle that fits the new monitor's scale. If the size differs,
            // WM_SIZE follows and lays the controls out again.
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_COMMAND:
            // The filter box reports by WM_COMMAND as well, with its notification in the high
            // word. Its other notifications, such as gaining the focus, end here so that command()
            // does not see them.
            if (LOWORD(wParam) == kFilterBox) {
                if (HIWORD(wParam) == EN_CHANGE) filterChanged();
                return 0;
            }
            command(LOWORD(wParam));
            return 0;
        case WM_NOTIFY:
            return notify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(wParam) == list_) {
                POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                if (point.x == -1 && point.y == -1) {  // from the keyboard: at the list's corner
                    point = {0, 0};
                    ClientToScreen(list_, &point);
                }
                contextMenu(point);
                return 0;
            }
            break;
        case WM_DROPFILES:
            dropFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        case kJobsChanged:
            showModel();
            // Closing was put off until the files were back in the archive. WM_CLOSE is posted so
            // that it takes the whole way again: editsLetClose() asks anew if changes are still
            // unsaved.
            if (closeAfterPutBack_ && !browser_.jobs().busy()) PostMessageW(window_, WM_CLOSE, 0, 0);
            return 0;
        case kSelectionChanged:
            showStatus();
            schedulePreview();
            return 0;
        case WM_TIMER:
            if (wParam == editing_->timerId()) editing_->poll();
            if (wParam == kPreviewTimer) {
                // A Windows timer repeats until it is killed. Without this the preview would be
                // looked at again every 60 milliseconds.
                KillTimer(window_, kPreviewTimer);
                showPreview(false);
            }
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_SETCURSOR:
            // TRUE for WM_SETCURSOR also keeps Windows from setting the arrow again. Messages that
            // do not concern the splitter go on to the default handling.
            if (dragSplitter(message, lParam)) return TRUE;
            break;
        case WM_INITMENUPOPUP:  // also sent before a shortcut runs its menu item, if that is enabled
            showCommands();
            return 0;
        case WM_CLOSE:
            // The edited files come first, as putting them back starts jobs of its own. If either
            // question is turned down, returning 0 leaves the window as it is, because
            // DestroyWindow is called here and not by the default handling.
            if (!editsLetClose() || !closeConfirmed()) return 0;
            browser_.jobs().cancel();
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            // The child windows still exist during WM_DESTROY, so the column widths and their
            // order can be read from the list. After this message they are gone.
            saveSettings();
            writeSettings(recentPath_, browser_.recent().text());
            // Makes GetMessageW return 0, which ends the loop in wWinMain with exit status 0.
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// A job that Cancel would stop is running: closing stops it (an update is rolled back), so ask.
// Others (opening, say) are short and are waited for.
bool MainWindow::closeConfirmed() {
    const std::optional<std::string> question = closeQuestion(browser_.jobs().progress());
    return !question || MessageBoxW(window_, messageText(*question).c_str(), appTitle().c_str(),
                                    MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// Entries opened and changed but not put back: offer them first. Once put back, the window closes
// when those jobs are done, unless one failed: then it asks again, its files still kept.
bool MainWindow::editsLetClose() {
    if (closeAfterPutBack_) {
        // A second attempt to close while the files are being put back is refused without a
        // question. The jobs' last kJobsChanged message brings the close back.
        if (browser_.jobs().busy()) return false;
        closeAfterPutBack_ = false;
    }
    switch (editing_->askBeforeClose()) {
        case EntryEditing::Closing::Close:
            return true;
        case EntryEditing::Closing::AfterPutBack:
            // Read in two places: kJobsChanged posts WM_CLOSE once no job is left, and the next
            // call of this method clears the flag and asks about what is still unsaved.
            closeAfterPutBack_ = true;
            return false;
        case EntryEditing::Closing::Stay:
            return false;
    }
    return false;
}

// Creates the controls without places or fonts, then lets applyDpi() give them both. The order
// counts: applyDpi() and showModel() use nearly every handle made here, so they stand at the end.
void MainWindow::createControls() {
    toolbar_ = child(window_, TOOLBARCLASSNAMEW, TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_TOP, 0);
    // The toolbar must learn the size of TBBUTTON before the first button is added, as it tells
    // versions of the structure apart by it.
    SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // With this style a list-style toolbar shows text beside a button only where BTNS_SHOWTEXT is
    // set, and the text of other buttons serves as their tooltip.
    SendMessageW(toolbar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    for (const CommandInfo& command : kWindowCommands) {
        if (command.toolText.empty()) continue;
        const std::wstring text = fromLibrary(command.toolText);
        TBBUTTON button{};
        button.iBitmap = I_IMAGENONE;
        button.idCommand = static_cast<int>(command.id);
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
        button.iString = reinterpret_cast<INT_PTR>(text.c_str());
        SendMessageW(toolbar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    }
    filterLabel_ = child(window_, L"STATIC", SS_CENTERIMAGE, 0);
    SetWindowTextW(filterLabel_, L"Filter:");
    filter_ = child(window_, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, kFilterBox, WS_EX_CLIENTEDGE);
    SendMessageW(filter_, EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(L"entry numbers, ranges, patterns or kinds: 18  10-20  *.TMC  kind:dds"));
    // With LVS_OWNERDATA the list keeps no rows of its own. showRows() tells it how many there
    // are, and it asks notify() for each cell it draws, so a large archive costs no copy of its
    // texts. Such a list also knows a selected row by its number alone, which is why the selection
    // is cleared when the rows change.
    list_ =
        child(window_, WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS,
              kList, WS_EX_CLIENTEDGE);
    // The shell's own list of small icons: shared, so the list view must not destroy it.
    SHFILEINFOW file{};
    // SHGFI_USEFILEATTRIBUTES lets the shell answer for a name without a file behind it, so "x"
    // need not exist. What matters is the return value, the system's image list; rowIcon()
    // supplies indexes into it.
    const auto icons =
        reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(L"x", FILE_ATTRIBUTE_NORMAL, &file, sizeof file,
                                                    SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    ListView_SetImageList(list_, icons, LVSIL_SMALL);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP);
    // The list view aligns its first column to the left whatever it is told, unless that column
    // was inserted after another: a stand-in column goes first and is then taken away, so that
    // the entry numbers align right.
    LVCOLUMNW standIn{};
    ListView_InsertColumn(list_, 0, &standIn);
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        const std::wstring title = fromLibrary(columnTitle(kColumns[c]));
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
        column.fmt = isNumeric(kColumns[c]) ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.pszText = const_cast<wchar_t*>(title.c_str());
        ListView_InsertColumn(list_, static_cast<int>(c) + 1, &column);
    }
    ListView_DeleteColumn(list_, 0);
    preview_.create(window_);
    jobLabel_ = child(window_, L"STATIC", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, 0);
    progress_ = child(window_, PROGRESS_CLASSW, 0, 0);
    // The positions that progressBar() gives run from 0 to kProgressRange, so the bar needs no
    // conversion in showJob().
    SendMessageW(progress_, PBM_SETRANGE32, 0, kProgressRange);
    cancel_ = child(window_, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, kCancelButton);
    SetWindowTextW(cancel_, L"Cancel");
    messagesCaption_ = child(window_, L"STATIC", SS_LEFTNOWORDWRAP, 0);
    SetWindowTextW(messagesCaption_, L"Messages");
    damagedCaption_ = child(window_, L"STATIC", SS_LEFTNOWORDWRAP, 0);
    SetWindowTextW(damagedCaption_, L"Damaged entries");
    messages_ = child(window_, L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                      WS_EX_CLIENTEDGE);
    damaged_ = child(window_, L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                     WS_EX_CLIENTEDGE);
    SendMessageW(damaged_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Damaged entries (Verify)"));
    status_ = child(window_, STATUSCLASSNAMEW, SBARS_SIZEGRIP, 0);
    // Needs the list's columns and both bars in place, since it sets the widths and then calls
    // layout().
    applyDpi(windowDpi(window_));
    showSortArrows();
    showModel();
}

// Fonts and column widths follow the monitor's scale.
void MainWindow::applyDpi(int dpi) {
    // Set first, because scaled() and layout() work with it.
    dpi_ = dpi;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The metrics come at the system's scale; the window's monitor may have another.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi_, screenDpi());
    // With the system at 96 DPI and the monitor at 144, a font height of -12 has become -18.
    // Negative heights are kept, as they measure the characters and not the line.
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    for (HWND control : {toolbar_, filterLabel_, filter_, list_, jobLabel_, cancel_, messagesCaption_, damagedCaption_,
                         messages_, damaged_, status_}) {
        // A control uses the font it is given without owning it. font_ therefore keeps the handle,
        // and the old font is deleted only after these controls have the new one.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
    preview_.setFonts(font, dpi_);
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        // No saved widths means the model's own. Otherwise there must be one for each of kColumns,
        // as the index is not checked here.
        const int width = settings_.columnWidths.empty() ? columnWidth(kColumns[c]) : settings_.columnWidths[c];
        ListView_SetColumnWidth(list_, static_cast<int>(c), scaled(width));
    }
    // The status bar and the toolbar take their heights from the new font.
    SendMessageW(status_, WM_SIZE, 0, 0);
    SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
    layout();
}

// Places the controls from both ends: the filter line goes down from the toolbar, the panes,
// captions and job line go up from the status bar, and the list with its preview gets what is left
// between. It also records the splitter's rectangle for dragSplitter(), so it must run after each
// change of size, scale or pane width.
void MainWindow::layout() {
    RECT client;
    GetClientRect(window_, &client);
    RECT bar;
    GetWindowRect(toolbar_, &bar);
    RECT statusBar;
    GetWindowRect(status_, &statusBar);
    const int width = client.right;
    const int gap = scaled(6);
    const int line = scaled(24);
    int top = (bar.bottom - bar.top) + gap;
    const int bottom = client.bottom - (statusBar.bottom - statusBar.top);
    const int labelWidth = scaled(44);
    MoveWindow(filterLabel_, gap, top, labelWidth, line, TRUE);
    MoveWindow(filter_, gap + labelWidth, top, std::max(0, width - 2 * gap - labelWidth), line, TRUE);
    top += line + gap;
    const int paneHeight = scaled(settings_.paneHeight);
    const int caption = scaled(18);
    // Counted up from the status bar. Where scaled() leaves sizes as they are, a bottom of 700 and
    // a pane height of 100 give 700 - 100 - 18 - 6 - 24 - 6 = 546, and the list then ends at 540.
    const int jobTop = bottom - paneHeight - caption - gap - line - gap;
    const PaneWidths widths = paneWidths(width - 2 * gap, previewShown_, previewWidth96_, dpi_);
    // In a very low window the job line would lie above the list's top. The list then gets a
    // height of 0, not a negative one.
    const int listBottom = std::max(top, jobTop - gap);
    MoveWindow(list_, gap, top, widths.list, listBottom - top, TRUE);
    // The strip between the list and the preview belongs to no control, so its mouse messages
    // reach the main window, where dragSplitter() tests them against this rectangle.
    splitter_ = {gap + widths.list, top, gap + widths.list + widths.splitter, listBottom};
    listLeft_ = gap;
    sharedWidth_ = width - 2 * gap;
    preview_.place({splitter_.right, top, splitter_.right + widths.preview, listBottom}, widths.preview > 0);
    const int cancelWidth = scaled(80);
    const int progressWidth = scaled(220);
    MoveWindow(jobLabel_, gap, jobTop, std::max(0, width - 4 * gap - cancelWidth - progressWidth), line, TRUE);
    // The bar is two thirds of the line high and starts a sixth down, which centres it: for a line
    // of 24 it starts at 4 and is 16 high, leaving 4 below.
    MoveWindow(progress_, width - 2 * gap - cancelWidth - progressWidth, jobTop + line / 6, progressWidth, line * 2 / 3,
               TRUE);
    MoveWindow(cancel_, width - gap - cancelWidth, jobTop, cancelWidth, line, TRUE);
    const int captionTop = jobTop + line + gap;
    const int paneTop = captionTop + caption;
    // The three gaps lie left, between and right of the panes. With a width of 1100, a gap of 6
    // and 60 percent, 1082 pixels are shared: 649 for the messages and the remaining 433 for the
    // damaged entries, so that rounding loses no pixel.
    const int messagesWidth = (width - 3 * gap) * settings_.messagesPercent / 100;
    const int damagedWidth = std::max(0, width - 3 * gap - messagesWidth);
    MoveWindow(messagesCaption_, gap, captionTop, std::max(0, messagesWidth), caption, TRUE);
    MoveWindow(damagedCaption_, 2 * gap + messagesWidth, captionTop, damagedWidth, caption, TRUE);
    MoveWindow(messages_, gap, paneTop, std::max(0, messagesWidth), paneHeight, TRUE);
    MoveWindow(damaged_, 2 * gap + messagesWidth, paneTop, damagedWidth, paneHeight, TRUE);
    const std::array<int, 3> edges = statusPartEdges(dpi_, width);
    // The -1 lets the last part of the status bar run to the window's right edge.
    const int parts[] = {edges[0], edges[1], edges[2], -1};
    SendMessageW(status_, SB_SETPARTS, std::size(parts), reinterpret_cast<LPARAM>(parts));
}

// The one place where menu items, shortcuts, toolbar buttons and the Cancel button arrive, told
// apart by id alone. Ids that are neither a recent archive nor a known command fall through the
// switch without effect.
void MainWindow::command(int id) {
    if (id >= kRecentFirst && id < kRecentFirst + static_cast<int>(RecentArchives::kMaxCount)) {
        const auto& paths = browser_.recent().paths();
        const auto index = static_cast<std::size_t>(id - kRecentFirst);
        // The index is checked against the list as it is now, which may hold fewer archives than
        // there are ids. Id 202 stands for index 2, the third archive.
        if (index < paths.size()) browser_.open(paths[index]);
        return;
    }
    if (id == kCancelButton) id = static_cast<int>(WindowCommand::Cancel);
    switch (static_cast<WindowCommand>(id)) {
        using enum WindowCommand;
        case Open:
            chooseAndOpen();
            break;
        case Exit:
            // Goes through WM_CLOSE, so that leaving by the menu asks the same questions as
            // closing the window.
            PostMessageW(window_, WM_CLOSE, 0, 0);
            break;
        case Copy:
            copyRows();
            break;
        case SelectAll:
            selectAll();
            break;
        case FocusFilter:
            SetFocus(filter_);
            // Selects the whole filter text, so that typing replaces it.
            SendMessageW(filter_, EM_SETSEL, 0, -1);
            break;
        case Find:
            find();
            break;
        case ShowAll:
            browser_.showAllFound();
            showRows();
            showStatus();
            break;
        case ExtractSelection:
            extract(true);
            break;
        case ExtractAll:
            extract(false);
            break;
        case Verify:
            if (browser_.hasArchive()) browser_.verify();
            break;
        case Replace:
            replaceSelected(nullptr);
            break;
        case ImportFolder:
            importFolder(nullptr);
            break;
        case Compact:
            compact();
            break;
        case Cancel:
            browser_.jobs().cancel();
            break;
        case Preview:
            setPreviewShown(!previewShown_);
            break;
        case Reload:
            browser_.reload();
            break;
        case RegisterShell:
        case UnregisterShell:
            // Both commands share this case, and the id tells which one was meant.
            changeRegistration(id == static_cast<int>(RegisterShell));
            break;
    }
}

// Answers the list's notifications. The preview is asked first, as its controls report to this
// window too; what it does not take and what does not come from the list is left alone.
LRESULT MainWindow::notify(const NMHDR& header) {
    if (preview_.notify(header) || header.hwndFrom != list_) return 0;
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item;
            const auto row = static_cast<std::size_t>(item.iItem);
            // The list may ask for a row it still counts although the model has fewer by now. Such
            // a cell stays empty.
            if ((item.mask & LVIF_TEXT) != 0 && row < browser_.rows().rowCount() &&
                static_cast<std::size_t>(item.iSubItem) < kColumns.size()) {
                // The list reads the text after this method has returned, so it must lie in a
                // member and not in a local variable. It holds until the next cell is asked for.
                cellBuffer_ = fromLibrary(browser_.rows().cellText(row, kColumns[item.iSubItem]));
                item.pszText = cellBuffer_.data();
            }
            // The row's icon starts it, as in Explorer; an icon on a later column would have every
            // other column make room for one.
            if ((item.mask & LVIF_IMAGE) != 0 && item.iSubItem == 0 && row < browser_.rows().rowCount())
                item.iImage = rowIcon(row);
            return 0;
        }
        case LVN_COLUMNCLICK: {
            // The number counts columns as they were inserted, not as they are shown, so it still
            // matches kColumns after the user has dragged headings around.
            const Column column = kColumns[reinterpret_cast<const NMLISTVIEW&>(header).iSubItem];
            browser_.rows().sortBy(column, ascendingAfterClick(browser_.rows(), column));
            // The selection is held as row numbers, and after sorting these would stand for other
            // entries. showRows() would not clear it, as the number of rows stays the same.
            ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
            showSortArrows();
            showRows();
            return 0;
        }
        case LVN_ITEMACTIVATE:
            openEntry(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
            return 0;
        case LVN_BEGINDRAG:
            dragRows();
            return 0;
        case LVN_ITEMCHANGED:
        case LVN_ODSTATECHANGED:
            // Many rows change at once when the user selects a range; count them once after.
            PostMessageW(window_, kSelectionChanged, 0, 0);
            return 0;
    }
    return 0;
}

// Shows the list's menu at a point in screen coordinates. Which items are grey is decided by
// commandEnabled(), as for the menu bar, so the two agree.
void MainWindow::contextMenu(POINT screenPoint) {
    HMENU menu = CreatePopupMenu();
    const WindowState state = windowState();
    for (const CommandInfo* command : contextMenuCommands()) {
        if (command->contextPlace == kContextSeparatorBefore) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        const UINT grey = commandEnabled(*command, state) ? MF_ENABLED : MF_GRAYED;
        AppendMenuW(menu, MF_STRING | grey, idOf(*command), fromLibrary(contextText(*command)).c_str());
    }
    // The choice does not come back from here but as a WM_COMMAND to the window, so the menu can
    // be destroyed right after.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, 0, window_, nullptr);
    DestroyMenu(menu);
}

// What a drop does is the rule shared with the console's drop start (planDrop); the row under
// the cursor is the view's.
void MainWindow::dropFiles(HDROP drop) {
    std::vector<std::string> paths;
    // This index asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length comes without the closing zero, hence the extra character; the resize below
        // takes it off again.
        std::wstring path(static_cast<std::size_t>(DragQueryFileW(drop, i, nullptr, 0)) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(toLibrary(path));
    }
    POINT point;
    // The point must be read before DragFinish, which frees the drop. It is in the window's
    // coordinates and is turned into the list's for the hit test.
    DragQueryPoint(drop, &point);
    DragFinish(drop);
    MapWindowPoints(window_, list_, &point, 1);
    LVHITTESTINFO hit{};
    hit.pt = point;
    // Without an archive no row counts. The flag check leaves out places beside a row's contents
    // for which the list still gives an answer.
    const bool onRow = browser_.hasArchive() && ListView_HitTest(list_, &hit) >= 0 && (hit.flags & LVHT_ONITEM) != 0;
    const databin::DropPlan plan = databin::planDrop(std::move(paths), {browser_.archivePath(), onRow});
    switch (plan.action) {
        case databin::DropAction::PutBack:
            browser_.previewFolder(plan.source, plan.archive);  // confirmPutBack() asks once it is done
            return;
        case databin::DropAction::LookInto:
            browser_.open(plan.archive);
            return;
        case databin::DropAction::Replace:
        case databin::DropAction::ReplaceWithArchive: {
            // replaceSelected() works on the selection, so the row under the cursor is made the
            // one selected row first. Rows that were selected before would otherwise make it
            // refuse or take another entry.
            ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
            ListView_SetItemState(list_, hit.iItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            const std::wstring file = fromLibrary(plan.source);
            replaceSelected(&file, plan.action == databin::DropAction::ReplaceWithArchive);
            return;
        }
        case databin::DropAction::NotAccepted:
            MessageBoxW(window_, fromLibrary(kDropNotAccepted).c_str(), appTitle().c_str(), MB_ICONINFORMATION);
            return;
    }
}

// Brings the window up to date after a kJobsChanged message. If update() reports nothing new, just
// the job's progress is shown; otherwise the rows come first, as the steps after them read the
// list's row count and focus.
void MainWindow::showModel() {
    if (!browser_.update()) {
        showJob();
        return;
    }
    showRows();
    editing_->archiveShown();
    showPreview(true);    // the archive may have changed, or another is shown
    if (verifyOnOpen_) {  // the open asked for by --verify is done
        verifyOnOpen_ = false;
        // The open may have failed, and then there may be nothing to verify.
        if (browser_.hasArchive()) browser_.verify();
    }
    const std::string& messages = browser_.messages();
    // Setting the text again makes the pane flicker and lose its place, so it is done when the
    // length differs from the one shown. The caret then goes to the end, which brings the newest
    // lines into view.
    if (messages.size() != shownMessageSize_) {
        shownMessageSize_ = messages.size();
        SetWindowTextW(messages_, messageText(messages).c_str());
        SendMessageW(messages_, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
        SendMessageW(messages_, EM_SCROLLCARET, 0, 0);
    }
    SetWindowTextW(damaged_, messageText(damagedText(browser_.damaged())).c_str());
    SetWindowTextW(window_, fromLibrary(windowTitle(browser_.archivePath())).c_str());
    showRecent();
    showJob();
    // A folder's dry run is done: ask about it, now that its lines are in the messages pane.
    if (std::optional<FolderPreview> preview = browser_.takeFolderPreview()) confirmPutBack(*preview);
}

// Makes the list match the model's rows after opening, sorting, filtering or searching. Callers
// that change the rows without changing their number must clear the selection themselves, as the
// check here compares counts alone.
void MainWindow::showRows() {
    // Other rows (a search's finds, or every entry again): the selected row numbers would name
    // other entries.
    if (browser_.rows().rowCount() != shownRowCount_) ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
    shownRowCount_ = browser_.rows().rowCount();
    // NOSCROLL keeps the list where the user has scrolled it. With an unchanged count the list
    // would have no reason to draw again, so it is told to below.
    ListView_SetItemCountEx(list_, static_cast<int>(browser_.rows().rowCount()), LVSICF_NOSCROLL);
    InvalidateRect(list_, nullptr, FALSE);
    showStatus();
    schedulePreview();  // the focused row may show another entry now
}

void MainWindow::showJob() {
    const JobProgress job = browser_.jobs().progress();
    SetWindowTextW(jobLabel_, fromLibrary(jobLabel(job)).c_str());
    const ProgressBar bar = progressBar(job);
    if (bar.marquee != marquee_) {
        // The marquee is started with its style set and stopped before the style goes; its last
        // frame would stay drawn on the bar, which must look empty once the job is done.
        const LONG_PTR style = GetWindowLongPtrW(progress_, GWL_STYLE);
        if (bar.marquee) SetWindowLongPtrW(progress_, GWL_STYLE, style | PBS_MARQUEE);
        SendMessageW(progress_, PBM_SETMARQUEE, bar.marquee, 0);
        if (!bar.marquee) SetWindowLongPtrW(progress_, GWL_STYLE, style & ~PBS_MARQUEE);
        InvalidateRect(progress_, nullptr, TRUE);
        marquee_ = bar.marquee;
    }
    // A marquee has no position, so one is set for an ordinary bar alone.
    if (!bar.marquee) SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(bar.position), 0);
    showCommands();
}

// The arrow on the heading the rows are sorted by, none on the others.
void MainWindow::showSortArrows() {
    const HWND header = ListView_GetHeader(list_);
    for (std::size_t c = 0; c < kColumns.size(); ++c) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        // The present format is read first and only the arrow bits are changed. Writing a fresh
        // one would lose the column's alignment.
        Header_GetItem(header, static_cast<int>(c), &item);
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        const SortArrow arrow = sortArrow(browser_.rows(), kColumns[c]);
        if (arrow == SortArrow::Up) item.fmt |= HDF_SORTUP;
        if (arrow == SortArrow::Down) item.fmt |= HDF_SORTDOWN;
        Header_SetItem(header, static_cast<int>(c), &item);
    }
}

// Fills the parts of the status bar and then the commands' state, since both depend on the
// selection. It also overwrites the message that filterChanged() leaves in the first part for a
// bad filter word.
void MainWindow::showStatus() {
    const std::array<std::string, 4> parts = statusTexts(browser_.rows(), browser_.foundNeedle(), selectedRows());
    for (std::size_t part = 0; part < parts.size(); ++part) {
        SendMessageW(status_, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(fromLibrary(parts[part]).c_str()));
    }
    showCommands();
}

// One picture of the state for commandEnabled(), so that a menu or toolbar is greyed throughout by
// the same job progress and selection.
WindowState MainWindow::windowState() {
    return {browser_.hasArchive(), browser_.foundNeedle().has_value(),
            static_cast<std::size_t>(ListView_GetSelectedCount(list_)), browser_.jobs().progress()};
}

// Greys the menu items and toolbar buttons of the commands that cannot run now.
void MainWindow::showCommands() {
    const WindowState state = windowState();
    const HMENU menu = GetMenu(window_);
    for (const CommandInfo& command : kWindowCommands) {
        const bool enabled = commandEnabled(command, state);
        // By command id, Windows finds the item in the submenus too, so the bar's handle is
        // enough.
        EnableMenuItem(menu, static_cast<UINT>(command.id), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        if (!command.toolText.empty())
            SendMessageW(toolbar_, TB_ENABLEBUTTON, static_cast<WPARAM>(command.id), MAKELPARAM(enabled, 0));
    }
    EnableWindow(cancel_, canCancel(state.job));
    CheckMenuItem(menu, static_cast<UINT>(WindowCommand::Preview),
                  MF_BYCOMMAND | (previewShown_ ? MF_CHECKED : MF_UNCHECKED));
}

void MainWindow::showRecent() {
    while (GetMenuItemCount(recentMenu_) > 0) DeleteMenu(recentMenu_, 0, MF_BYPOSITION);
    const auto& paths = browser_.recent().paths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::wstring text = fromLibrary(recentMenuText(i, paths[i]));
        // command() turns the id back into an index by taking kRecentFirst off, so the items must
        // be in the order of paths(). The menu is rebuilt whenever the model reports a change,
        // which keeps the two in step.
        AppendMenuW(recentMenu_, MF_STRING, kRecentFirst + static_cast<UINT_PTR>(i), text.c_str());
    }
    // An empty submenu would open as a bare sliver; a grey line says why there is nothing to
    // choose.
    if (paths.empty()) AppendMenuW(recentMenu_, MF_STRING | MF_GRAYED, 0, fromLibrary(kNoRecentArchives).c_str());
}

void MainWindow::chooseAndOpen() {
    if (const std::optional<std::wstring> path = chooseFile(window_, L"Open a databin archive", true)) open(*path);
}

void MainWindow::copyRows() {
    // Copy goes to whatever has the user's attention: the preview if it takes it, then a focused
    // text box, then the selected rows. The shortcut is caught before a text box sees it, so the
    // box has to be told to copy.
    if (preview_.copy()) return;
    if (GetFocus() == filter_ || GetFocus() == messages_ || GetFocus() == damaged_) {
        SendMessageW(GetFocus(), WM_COPY, 0, 0);
        return;
    }
    const std::wstring text = fromLibrary(browser_.rows().rowsText(selectedRows()));
    // With no rows selected the clipboard keeps what it holds. The text is made before the
    // clipboard is opened, which other programs cannot use in the meantime.
    if (text.empty() || !OpenClipboard(window_)) return;
    EmptyClipboard();
    // In bytes and with the closing zero that CF_UNICODETEXT requires: two characters take (2 + 1)
    // * 2 = 6.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        // Once the clipboard has accepted the memory it belongs to the system and must not be
        // freed here. It is still ours only when the call fails.
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    }
    CloseClipboard();
}

void MainWindow::selectAll() {
    // The same order as in copyRows(), so that Select all and then Copy act on the same text.
    if (preview_.selectAll()) return;
    if (GetFocus() == filter_ || GetFocus() == messages_ || GetFocus() == damaged_) {
        SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
        return;
    }
    // The index -1 stands for all rows.
    ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
    SetFocus(list_);
}

void MainWindow::extract(bool selectionOnly) {
    if (!browser_.hasArchive()) return;
    // Stays empty when the whole archive is meant. An empty selection must therefore not get as
    // far as the extract call, which is what the check below is there for.
    std::vector<std::uint32_t> entries;
    if (selectionOnly) {
        const std::vector<std::size_t> rows = selectedRows();
        if (const std::optional<std::string> problem = extractSelectionProblem(rows.size())) {
            MessageBoxW(window_, fromLibrary(*problem).c_str(), appTitle().c_str(), MB_ICONINFORMATION);
            return;
        }
        entries = browser_.rows().entryNumbers(rows);
    }
    const std::optional<std::wstring> folder = chooseFolder(window_, L"Extract into folder");
    if (folder) browser_.extract(entries, toLibrary(*folder));
}

// Two ways lead here. The menu passes no path: the user chooses a file, and that choice is the
// consent. A drop brings its path and is asked about, because a file is easily let go over the
// wrong row.
void MainWindow::replaceSelected(const std::wstring* filePath, bool fileIsArchive) {
    if (!browser_.hasArchive()) return;
    const std::vector<std::size_t> rows = selectedRows();
    // The lines below use rows[0], so this check has to turn away an empty selection.
    if (const std::optional<std::string> problem = replaceSelectionProblem(rows.size())) {
        MessageBoxW(window_, fromLibrary(*problem).c_str(), appTitle().c_str(), MB_ICONINFORMATION);
        return;
    }
    // The entry's number is read before any dialog opens. Dialogs run a message loop in which the
    // rows may change, and a row number kept until afterwards could then name another entry.
    const std::uint32_t entry = browser_.rows().entryAt(rows[0]).entryNumber;
    std::optional<std::wstring> path = filePath != nullptr ? std::optional<std::wstring>(*filePath)
                                                           : chooseFile(window_, L"Replace the entry with", false);
    if (!path) return;
    if (filePath != nullptr) {
        const std::wstring question = messageText(
            replaceQuestion(entry, browser_.rows().cellText(rows[0], Column::Name), toLibrary(*path), fileIsArchive));
        // An archive dropped onto a row was more likely meant to be opened: Enter keeps the entry.
        const UINT buttons = MB_OKCANCEL | (fileIsArchive ? MB_ICONWARNING | MB_DEFBUTTON2 : MB_ICONQUESTION);
        if (MessageBoxW(window_, question.c_str(), appTitle().c_str(), buttons) != IDOK) return;
    }
    browser_.replaceEntry(entry, toLibrary(*path));
}

// Starts the dry run and returns, with nothing written yet. A null folder lets the user choose
// one.
void MainWindow::importFolder(const std::wstring* folder) {
    if (!browser_.hasArchive()) return;
    const std::optional<std::wstring> dir = folder != nullptr ? std::optional<std::wstring>(*folder)
                                                              : chooseFolder(window_, L"Put back the files of folder");
    if (dir) browser_.previewFolder(toLibrary(*dir));  // confirmPutBack() asks once it is done
}

// The second half of putting a folder back, called by showModel() when the dry run's result is
// there. Each way out before the last line leaves the archive as it is.
void MainWindow::confirmPutBack(const FolderPreview& preview) {
    if (!preview.usable) {
        MessageBoxW(window_, messageText(preview.lines).c_str(), L"Put a folder back", MB_ICONERROR);
        return;
    }
    if (preview.archive != browser_.archivePath()) return;  // its archive did not open: the put-back would miss
    // The whole dry run is in the messages pane; the question shows its start.
    const PutBackAnswer answer = askPutBack(window_, messageText(previewStart(preview.lines)));
    if (!answer.write) return;
    std::optional<std::wstring> backupDir;
    if (answer.backUp) {
        backupDir = chooseFolder(window_, L"Back up the replaced entries into folder");
        // Giving up the choice of a backup folder gives up the whole put-back. Going on would
        // overwrite entries without the backup that was asked for.
        if (!backupDir) return;
    }
    // An empty folder name stands for no backup.
    browser_.importFolder(preview.dir, backupDir ? toLibrary(*backupDir) : std::string());
}

void MainWindow::find() {
    if (!browser_.hasArchive()) return;
    if (const std::optional<FindWords> words = askFind(window_, lastFind_)) {
        // Kept for the next search, whose dialog is given these words to begin with. Cancelling
        // the dialog keeps the earlier ones.
        lastFind_ = *words;
        browser_.find(toLibrary(words->text), words->ignoreCase, words->utf16);
    }
}

void MainWindow::compact() {
    if (!browser_.hasArchive()) return;
    const std::wstring question = messageText(browser_.compactPreview()) + L"\r\nCompact now?";
    if (MessageBoxW(window_, question.c_str(), L"Compact", MB_OKCANCEL | MB_ICONQUESTION) == IDOK) browser_.compact();
}

void MainWindow::filterChanged() {
    // Runs at each change of the box, so half-typed words arrive here too. For a word it cannot
    // read, the list is not refreshed and the first part of the status bar names the word.
    const std::optional<std::string> badWord = browser_.rows().setFilter(toLibrary(windowText(filter_)));
    if (badWord) {
        const std::wstring text = fromLibrary(databin::badSelectorMessage(*badWord));
        SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return;
    }
    // Cleared here because showRows() does so only when the number of rows changes. Going from
    // filter 18 to 19 can show one row both times, but of another entry.
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
    showRows();
}

// Enter or a double-click on a row: the entry in its own program (the focused row for Enter).
void MainWindow::openEntry(int row) {
    // A negative row means that the notification named none, as when Enter activates the list. The
    // focused row is used then, and if there is none either, the next line stops.
    if (row < 0) row = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
    if (!browser_.hasArchive() || row < 0 || static_cast<std::size_t>(row) >= browser_.rows().rowCount()) return;
    editing_->open(browser_.rows().entryAt(static_cast<std::size_t>(row)).entryNumber);
}

void MainWindow::dragRows() {
    if (browser_.hasArchive()) {
        // Returns once the drag is over. The folder is the one that EntryEditing writes opened
        // entries into as well.
        dragOut(window_, browser_.archivePath(), draggedEntries(browser_.rows(), selectedRows()), privateFolder_);
    }
}

// The selected row numbers in ascending order. showStatus() calls this after each change of
// selection, so its speed is felt at the keyboard.
std::vector<std::size_t> MainWindow::selectedRows() const {
    // The list finds a selected row by looking at each row after the one it is given: on 100,000
    // rows, every key that moves the selection would pause. One selected row is most often the
    // focused one, and the search stops once it has as many rows as are selected.
    const std::size_t count = ListView_GetSelectedCount(list_);
    const int focused = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
    // The focus may rest on a row that is not selected, after Ctrl with an arrow key for instance,
    // so the row's state is checked before the short way is taken.
    if (count == 1 && focused >= 0 && ListView_GetItemState(list_, focused, LVIS_SELECTED) != 0)
        return {static_cast<std::size_t>(focused)};
    std::vector<std::size_t> rows;
    for (int item = -1; rows.size() < count && (item = ListView_GetNextItem(list_, item, LVNI_SELECTED)) >= 0;)
        rows.push_back(static_cast<std::size_t>(item));
    return rows;
}

// Either may come before the window is created (from the settings): it then lays itself out.
void MainWindow::setPreviewShown(bool shown) {
    previewShown_ = shown;
    if (window_ == nullptr) return;
    layout();
    showCommands();
    // Shows the focused entry when the pane has been opened, and empties the pane when it has been
    // closed.
    showPreview(false);
}

void MainWindow::setPreviewWidth(int width96) {
    previewWidth96_ = std::max(width96, kPreviewMinWidth);
    if (window_ != nullptr) layout();
}

void MainWindow::schedulePreview() {
    if (previewShown_) SetTimer(window_, kPreviewTimer, kPreviewRest, nullptr);  // again: it waits anew
}

// Shows the focused row's entry in the preview, or empties it if there is no such row. With again
// set, the entry is loaded anew even if it is the one shown, for its contents or the archive may
// have changed.
void MainWindow::showPreview(bool again) {
    const int row = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
    if (!previewShown_ || !browser_.hasArchive() || row < 0 ||
        static_cast<std::size_t>(row) >= browser_.rows().rowCount()) {
        // Asked first, so that an empty pane is not emptied again each time the selection rests.
        if (preview_.preview() != nullptr) preview_.show(nullptr);
        return;
    }
    const databin::ListedEntry& entry = browser_.rows().entryAt(static_cast<std::size_t>(row));
    // Compared by entry and not by row: after sorting, the same entry may be on another row and
    // need not be loaded again.
    if (!again && preview_.preview() != nullptr && preview_.preview()->entryNumber() == entry.entryNumber) return;
    preview_.show(
        std::make_unique<EntryPreview>(browser_.archivePath(), placeOf(browser_.rows().listing(), entry),
                                       browser_.rows().cellText(static_cast<std::size_t>(row), Column::Name)));
}

// Moves the border between the list and the preview. It answers true if the message was for the
// splitter, and handle() then keeps it from the default handling.
bool MainWindow::dragSplitter(UINT message, LPARAM lParam) {
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_SETCURSOR:
            // This message carries no position in lParam, unlike the mouse messages, so the cursor
            // is asked for it.
            GetCursorPos(&point);
            ScreenToClient(window_, &point);
            if (!draggingSplitter_ && !PtInRect(&splitter_, point)) return false;
            SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
            return true;
        case WM_LBUTTONDOWN:
            if (!PtInRect(&splitter_, point)) return false;
            // With the mouse captured, moves and the button's release still arrive when the cursor
            // is over a control or outside the window. Without it the drag would stop at the
            // list's edge.
            SetCapture(window_);
            draggingSplitter_ = true;
            return true;
        case WM_MOUSEMOVE:
            if (!draggingSplitter_) return false;
            // The model turns the cursor's distance from the list's left edge into a preview width
            // that does not depend on the DPI. layout() then places the controls by it and moves
            // the splitter's rectangle along.
            previewWidth96_ = draggedPreviewWidth(sharedWidth_, point.x - listLeft_, dpi_);
            layout();
            return true;
        case WM_LBUTTONUP:
            if (!draggingSplitter_) return false;
            ReleaseCapture();
            draggingSplitter_ = false;
            return true;
    }
    return false;
}

// Puts the saved state into the model and the controls, then shows the window. The preview and the
// widths are set while the window is still hidden, so the user does not see them change.
void MainWindow::applySettings(int showCommand) {
    settingsPath_ = settingsPath(L"settings.txt");
    settings_ = WindowSettings::fromText(readSettings(settingsPath_));
    browser_.rows().sortBy(settings_.sortColumn, settings_.ascending);
    showSortArrows();
    // The list reads one number for each column from the array, so an order saved with another
    // number of columns is left out.
    if (settings_.columnOrder.size() == kColumns.size())
        ListView_SetColumnOrderArray(list_, static_cast<int>(kColumns.size()), settings_.columnOrder.data());
    setPreviewShown(settings_.previewShown);
    setPreviewWidth(settings_.previewWidth);
    // Run a second time, because createControls() called it before the settings had been read.
    applyDpi(dpi_);  // the column widths and the panes' sizes
    if (settings_.placement) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        // Read first so that the fields not set below keep valid values.
        GetWindowPlacement(window_, &placement);
        const WindowPlacement& saved = *settings_.placement;
        // Windows moves a place that lies on no monitor now onto the nearest one.
        placement.rcNormalPosition = {saved.left, saved.top, saved.left + saved.width, saved.top + saved.height};
        // Sets the place without showing the window, which is left to ShowWindow below.
        placement.showCmd = SW_HIDE;
        SetWindowPlacement(window_, &placement);
    }
    const bool normalStart = showCommand == SW_SHOWNORMAL || showCommand == SW_SHOWDEFAULT;
    // A window closed maximized opens so again, unless the caller asked for something else: a
    // shortcut set to start minimized still does.
    ShowWindow(window_, settings_.maximized && normalStart ? SW_SHOWMAXIMIZED : showCommand);
}

// Gathers the state from the list, the model and the window into settings_ and writes it. It needs
// the list to exist still, which is why it runs in WM_DESTROY.
void MainWindow::saveSettings() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (GetWindowPlacement(window_, &placement)) {
        // The place the window has when it is neither maximized nor minimized. Saving this one
        // lets a maximized window go back to its former size after the next start.
        const RECT& normal = placement.rcNormalPosition;
        settings_.placement =
            WindowPlacement{normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top};
        settings_.maximized = placement.showCmd == SW_SHOWMAXIMIZED;
    }
    keepColumnWidths();
    // Given its size first, since the list writes into the array and does not make it longer.
    settings_.columnOrder.assign(kColumns.size(), 0);
    ListView_GetColumnOrderArray(list_, static_cast<int>(kColumns.size()), settings_.columnOrder.data());
    settings_.sortColumn = browser_.rows().sortColumn();
    settings_.ascending = browser_.rows().ascending();
    settings_.previewShown = previewShown_;
    settings_.previewWidth = previewWidth96_;
    writeSettings(settingsPath_, settings_.text());
}

// Stores the widths freed from the present scale; applyDpi() scales them again. dpi_ must still be
// the DPI at which the list was laid out, so this has to run before a change of it.
void MainWindow::keepColumnWidths() {
    settings_.columnWidths.clear();
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        settings_.columnWidths.push_back(unscaledForDpi(ListView_GetColumnWidth(list_, static_cast<int>(c)), dpi_));
}

// The icon's index in the system's image list, which the list view uses. The shell is asked once
// for each extension and the answer kept, because the list asks for an icon each time it draws a
// row.
int MainWindow::rowIcon(std::size_t row) {
    const std::string extension = iconExtension(browser_.rows().entryAt(row).name);
    const auto known = iconOfExtension_.find(extension);
    if (known != iconOfExtension_.end()) return known->second;
    SHFILEINFOW file{};
    SHGetFileInfoW(fromLibrary(iconSampleName(extension)).c_str(), FILE_ATTRIBUTE_NORMAL, &file, sizeof file,
                   SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    // If the shell gives no answer, the zeroed structure yields index 0, which is kept like any
    // other.
    return iconOfExtension_[extension] = file.iIcon;
}

void MainWindow::changeRegistration(bool registering) {
    // The full name is needed: inside the class, the plain one would mean this method and not the
    // function.
    const RegistrationOutcome outcome = gui::win32::changeRegistration(registering);
    MessageBoxW(window_, messageText(outcome.lines).c_str(),
                registering ? L"Register with Explorer" : L"Unregister from Explorer",
                outcome.ok ? MB_ICONINFORMATION : MB_ICONERROR);
}

}  // namespace gui::win32
