// MainWindow: Win32 messages in, ArchiveBrowser calls out; the model's state shown in controls.
#include "gui/win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "gui/model/drop_route.h"
#include "gui/win32/dialogs.h"
#include "gui/win32/resource.h"
#include "gui/win32/text.h"

namespace gui::win32 {
namespace {

constexpr wchar_t kClassName[] = L"DatabinBrowser";
constexpr wchar_t kTitle[] = L"databin";
constexpr UINT kJobsChanged = WM_APP + 1;  // posted by the model's worker
constexpr UINT kSelectionChanged = WM_APP + 2;

enum CommandId : int {
    kOpen = 100,
    kExit,
    kCopy,
    kSelectAll,
    kFocusFilter,
    kFind,
    kShowAll,
    kExtractSelection,
    kExtractAll,
    kVerify,
    kReplace,
    kImportFolder,
    kCompact,
    kCancel,
    kRecentFirst = 200,  // one per recent archive
    kFilterBox = 300,
    kList,
    kCancelButton,
};

struct ToolButton {
    int id;
    const wchar_t* text;
};
constexpr ToolButton kToolButtons[] = {
    {kOpen, L"Open"},
    {kFind, L"Find"},
    {kExtractSelection, L"Extract"},
    {kExtractAll, L"Extract all"},
    {kVerify, L"Verify"},
    {kReplace, L"Replace entry"},
    {kImportFolder, L"Put folder back"},
    {kCompact, L"Compact"},
};

HMENU buildMenu(HMENU& recentMenu) {
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, kOpen, L"&Open...\tCtrl+O");
    recentMenu = CreatePopupMenu();
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recentMenu), L"&Recent archives");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(file, MF_STRING, kExit, L"E&xit");
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, kCopy, L"&Copy rows\tCtrl+C");
    AppendMenuW(edit, MF_STRING, kSelectAll, L"Select &all\tCtrl+A");
    AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(edit, MF_STRING, kFind, L"&Find...\tCtrl+F");
    AppendMenuW(edit, MF_STRING, kShowAll, L"Show &every entry again\tCtrl+Shift+F");
    AppendMenuW(edit, MF_STRING, kFocusFilter, L"Fil&ter\tCtrl+L");
    HMENU archive = CreatePopupMenu();
    AppendMenuW(archive, MF_STRING, kExtractSelection, L"&Extract selection...\tCtrl+E");
    AppendMenuW(archive, MF_STRING, kExtractAll, L"Extract a&ll...\tCtrl+Shift+E");
    AppendMenuW(archive, MF_STRING, kVerify, L"&Verify\tF7");
    AppendMenuW(archive, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(archive, MF_STRING, kReplace, L"&Replace entry with a file...\tCtrl+R");
    AppendMenuW(archive, MF_STRING, kImportFolder, L"&Put a folder back...\tCtrl+I");
    AppendMenuW(archive, MF_STRING, kCompact, L"C&ompact...");
    AppendMenuW(archive, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(archive, MF_STRING, kCancel, L"&Cancel the running job\tEsc");
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(archive), L"&Archive");
    return bar;
}

HACCEL buildAccelerators() {
    ACCEL keys[] = {
        {FVIRTKEY | FCONTROL, 'O', kOpen},
        {FVIRTKEY | FCONTROL, 'C', kCopy},
        {FVIRTKEY | FCONTROL, 'A', kSelectAll},
        {FVIRTKEY | FCONTROL, 'F', kFind},
        {FVIRTKEY | FCONTROL | FSHIFT, 'F', kShowAll},
        {FVIRTKEY | FCONTROL, 'L', kFocusFilter},
        {FVIRTKEY | FCONTROL, 'E', kExtractSelection},
        {FVIRTKEY | FCONTROL | FSHIFT, 'E', kExtractAll},
        {FVIRTKEY, VK_F7, kVerify},
        {FVIRTKEY | FCONTROL, 'R', kReplace},
        {FVIRTKEY | FCONTROL, 'I', kImportFolder},
        {FVIRTKEY, VK_ESCAPE, kCancel},
    };
    return CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

std::wstring windowText(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

HWND child(HWND parent, const wchar_t* className, DWORD style, int id, DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

MainWindow::MainWindow() : browser_([this] { PostMessageW(window_, kJobsChanged, 0, 0); }) {}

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
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) return false;
    const HMENU menu = buildMenu(recentMenu_);
    window_ = CreateWindowExW(WS_EX_ACCEPTFILES, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              1100, 720, nullptr, menu, GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return false;
    accelerators_ = buildAccelerators();
    recentPath_ = settingsPath(L"recent.txt");
    browser_.recent() = RecentArchives::fromText(readSettings(recentPath_));
    showRecent();
    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    return true;
}

void MainWindow::open(const std::wstring& path) { browser_.open(toLibrary(path)); }

bool MainWindow::translateAccelerator(MSG& message) {
    return TranslateAcceleratorW(window_, accelerators_, &message) != 0;
}

bool MainWindow::dialogNavigation(MSG& message) {
    // Only Tab: the dialog manager would turn Enter and Esc into commands of its own.
    const bool tab = message.message == WM_KEYDOWN && message.wParam == VK_TAB;
    return tab && IsDialogMessageW(window_, &message) != 0;
}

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
            createControls();
            return 0;
        case WM_SIZE:
            SendMessageW(status_, WM_SIZE, 0, 0);
            SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
            layout();
            return 0;
        case WM_DPICHANGED: {
            applyDpi(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_COMMAND:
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
            return 0;
        case kSelectionChanged:
            showStatus();
            return 0;
        case WM_CLOSE:
            if (!closeConfirmed()) return 0;
            browser_.jobs().cancel();
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            writeSettings(recentPath_, browser_.recent().text());
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// A job that Cancel would stop is running: closing stops it (an update is rolled back), so ask.
// Others (opening, say) are short and are waited for.
bool MainWindow::closeConfirmed() {
    const JobProgress job = browser_.jobs().progress();
    if (!job.running || !job.cancellable) return true;
    const std::wstring question = fromLibrary(job.title) +
                                  L" is still running.\r\n\r\nStop it and close? An update stopped so is rolled "
                                  L"back: the archive stays as it was.";
    return MessageBoxW(window_, question.c_str(), kTitle, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void MainWindow::createControls() {
    toolbar_ = child(window_, TOOLBARCLASSNAMEW, TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS | CCS_TOP, 0);
    SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(toolbar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
    for (const ToolButton& tool : kToolButtons) {
        TBBUTTON button{};
        button.iBitmap = I_IMAGENONE;
        button.idCommand = tool.id;
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
        button.iString = reinterpret_cast<INT_PTR>(tool.text);
        SendMessageW(toolbar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    }
    filterLabel_ = child(window_, L"STATIC", SS_CENTERIMAGE, 0);
    SetWindowTextW(filterLabel_, L"Filter:");
    filter_ = child(window_, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, kFilterBox, WS_EX_CLIENTEDGE);
    SendMessageW(filter_, EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(L"entry numbers, ranges, patterns or kinds: 18  10-20  *.TMC  kind:dds"));
    list_ = child(window_, WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, kList,
                  WS_EX_CLIENTEDGE);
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
    jobLabel_ = child(window_, L"STATIC", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, 0);
    progress_ = child(window_, PROGRESS_CLASSW, 0, 0);
    SendMessageW(progress_, PBM_SETRANGE32, 0, 1000);
    cancel_ = child(window_, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, kCancelButton);
    SetWindowTextW(cancel_, L"Cancel");
    messages_ = child(window_, L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                      WS_EX_CLIENTEDGE);
    damaged_ = child(window_, L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0,
                     WS_EX_CLIENTEDGE);
    SendMessageW(damaged_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Damaged entries (Verify)"));
    status_ = child(window_, STATUSCLASSNAMEW, SBARS_SIZEGRIP, 0);
    applyDpi(GetDpiForWindow(window_));
    showModel();
}

// Fonts and column widths follow the monitor's scale.
void MainWindow::applyDpi(UINT dpi) {
    dpi_ = dpi == 0 ? 96 : dpi;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The metrics come at the system's scale; the window's monitor may have another.
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi_), static_cast<int>(GetDpiForSystem()));
    const HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    for (HWND control : {toolbar_, filterLabel_, filter_, list_, jobLabel_, cancel_, messages_, damaged_, status_}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
    constexpr int kWidths[] = {70, 240, 90, 90, 90, 60, 90, 260};
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        ListView_SetColumnWidth(list_, static_cast<int>(c), scaled(kWidths[c]));
    SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
    layout();
}

void MainWindow::layout() {
    RECT client;
    GetClientRect(window_, &client);
    RECT bar;
    GetWindowRect(toolbar_, &bar);
    RECT statusBar;
    GetWindowRect(status_, &statusBar);
    const int width = client.right;
    const int gap = static_cast<int>(scaled(6));
    const int line = static_cast<int>(scaled(24));
    int top = (bar.bottom - bar.top) + gap;
    const int bottom = client.bottom - (statusBar.bottom - statusBar.top);
    const int labelWidth = static_cast<int>(scaled(44));
    MoveWindow(filterLabel_, gap, top, labelWidth, line, TRUE);
    MoveWindow(filter_, gap + labelWidth, top, std::max(0, width - 2 * gap - labelWidth), line, TRUE);
    top += line + gap;
    const int paneHeight = static_cast<int>(scaled(110));
    const int jobTop = bottom - paneHeight - gap - line - gap;
    MoveWindow(list_, gap, top, std::max(0, width - 2 * gap), std::max(0, jobTop - gap - top), TRUE);
    const int cancelWidth = static_cast<int>(scaled(80));
    const int progressWidth = static_cast<int>(scaled(220));
    MoveWindow(jobLabel_, gap, jobTop, std::max(0, width - 4 * gap - cancelWidth - progressWidth), line, TRUE);
    MoveWindow(progress_, width - 2 * gap - cancelWidth - progressWidth, jobTop + line / 6, progressWidth, line * 2 / 3,
               TRUE);
    MoveWindow(cancel_, width - gap - cancelWidth, jobTop, cancelWidth, line, TRUE);
    const int paneTop = jobTop + line + gap;
    const int messagesWidth = (width - 3 * gap) * 3 / 5;
    MoveWindow(messages_, gap, paneTop, std::max(0, messagesWidth), paneHeight, TRUE);
    MoveWindow(damaged_, 2 * gap + messagesWidth, paneTop, std::max(0, width - 3 * gap - messagesWidth), paneHeight,
               TRUE);
    const int parts[] = {static_cast<int>(scaled(300)), static_cast<int>(scaled(480)), static_cast<int>(scaled(660)),
                         -1};
    SendMessageW(status_, SB_SETPARTS, std::size(parts), reinterpret_cast<LPARAM>(parts));
}

void MainWindow::command(int id) {
    if (id >= kRecentFirst && id < kRecentFirst + static_cast<int>(RecentArchives::kMaxCount)) {
        const auto& paths = browser_.recent().paths();
        const auto index = static_cast<std::size_t>(id - kRecentFirst);
        if (index < paths.size()) browser_.open(paths[index]);
        return;
    }
    switch (id) {
        case kOpen:
            chooseAndOpen();
            break;
        case kExit:
            PostMessageW(window_, WM_CLOSE, 0, 0);
            break;
        case kCopy:
            copyRows();
            break;
        case kSelectAll:
            selectAll();
            break;
        case kFocusFilter:
            SetFocus(filter_);
            SendMessageW(filter_, EM_SETSEL, 0, -1);
            break;
        case kFind:
            find();
            break;
        case kShowAll:
            browser_.showAllFound();
            showRows();
            showStatus();
            break;
        case kExtractSelection:
            extract(true);
            break;
        case kExtractAll:
            extract(false);
            break;
        case kVerify:
            if (browser_.hasArchive()) browser_.verify();
            break;
        case kReplace:
            replaceSelected(nullptr);
            break;
        case kImportFolder:
            importFolder(nullptr);
            break;
        case kCompact:
            compact();
            break;
        case kCancel:
        case kCancelButton:
            browser_.jobs().cancel();
            break;
    }
}

LRESULT MainWindow::notify(const NMHDR& header) {
    if (header.hwndFrom != list_) return 0;
    switch (header.code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item;
            const auto row = static_cast<std::size_t>(item.iItem);
            if ((item.mask & LVIF_TEXT) != 0 && row < browser_.rows().rowCount() &&
                static_cast<std::size_t>(item.iSubItem) < kColumns.size()) {
                cellBuffer_ = fromLibrary(browser_.rows().cellText(row, kColumns[item.iSubItem]));
                item.pszText = cellBuffer_.data();
            }
            return 0;
        }
        case LVN_COLUMNCLICK: {
            const Column column = kColumns[reinterpret_cast<const NMLISTVIEW&>(header).iSubItem];
            const bool ascending = browser_.rows().sortColumn() != column || !browser_.rows().ascending();
            browser_.rows().sortBy(column, ascending);
            ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
            showRows();
            return 0;
        }
        case LVN_ITEMCHANGED:
        case LVN_ODSTATECHANGED:
            // Many rows change at once when the user selects a range; count them once after.
            PostMessageW(window_, kSelectionChanged, 0, 0);
            return 0;
    }
    return 0;
}

void MainWindow::contextMenu(POINT screenPoint) {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kExtractSelection, L"&Extract selection...");
    AppendMenuW(menu, MF_STRING, kReplace, L"&Replace entry with a file...");
    AppendMenuW(menu, MF_STRING, kCopy, L"&Copy rows");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kFind, L"&Find...");
    AppendMenuW(menu, MF_STRING, kShowAll, L"Show &every entry again");
    AppendMenuW(menu, MF_STRING, kVerify, L"&Verify archive");
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, 0, window_, nullptr);
    DestroyMenu(menu);
}

// What a drop does is the model's choice (routeDrop); the row under the cursor is the view's.
void MainWindow::dropFiles(HDROP drop) {
    std::wstring path(static_cast<std::size_t>(DragQueryFileW(drop, 0, nullptr, 0)) + 1, L'\0');
    path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    POINT point;
    DragQueryPoint(drop, &point);
    DragFinish(drop);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool isFolder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    MapWindowPoints(window_, list_, &point, 1);
    LVHITTESTINFO hit{};
    hit.pt = point;
    const bool onRow = browser_.hasArchive() && ListView_HitTest(list_, &hit) >= 0 && (hit.flags & LVHT_ONITEM) != 0;
    const DropAction action = routeDrop(toLibrary(path), isFolder, onRow);
    switch (action) {
        case DropAction::PutBack:
            importFolder(&path);
            return;
        case DropAction::Open:
            open(path);
            return;
        case DropAction::Replace:
        case DropAction::ReplaceWithArchive:
            ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
            ListView_SetItemState(list_, hit.iItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            replaceSelected(&path, action == DropAction::ReplaceWithArchive);
            return;
    }
}

void MainWindow::showModel() {
    if (!browser_.update()) {
        showJob();
        return;
    }
    showRows();
    const std::string& messages = browser_.messages();
    if (messages.size() != shownMessageSize_) {
        shownMessageSize_ = messages.size();
        SetWindowTextW(messages_, messageText(messages).c_str());
        SendMessageW(messages_, EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
        SendMessageW(messages_, EM_SCROLLCARET, 0, 0);
    }
    std::string damaged;
    for (const std::string& line : browser_.damagedLines()) damaged += line + "\n";
    SetWindowTextW(damaged_, messageText(damaged).c_str());
    const std::wstring title =
        browser_.hasArchive() ? fromLibrary(browser_.archivePath()) + L" - " + kTitle : std::wstring(kTitle);
    SetWindowTextW(window_, title.c_str());
    showRecent();
    showJob();
    // A folder's dry run is done: ask about it, now that its lines are in the messages pane.
    if (std::optional<FolderPreview> preview = browser_.takeFolderPreview()) confirmPutBack(*preview);
}

void MainWindow::showRows() {
    // Other rows (a search's finds, or every entry again): the selected row numbers would name
    // other entries.
    if (browser_.rows().rowCount() != shownRowCount_) ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
    shownRowCount_ = browser_.rows().rowCount();
    ListView_SetItemCountEx(list_, static_cast<int>(browser_.rows().rowCount()), LVSICF_NOSCROLL);
    InvalidateRect(list_, nullptr, FALSE);
    showStatus();
}

void MainWindow::showJob() {
    const JobProgress job = browser_.jobs().progress();
    std::wstring text = job.running ? fromLibrary(job.title) : std::wstring(L"Ready");
    if (job.running && !job.text.empty()) text += L": " + fromLibrary(job.text);
    if (job.cancelRequested) text += L" (cancelling)";
    SetWindowTextW(jobLabel_, text.c_str());
    const bool marquee = job.running && !job.measured;
    if (marquee != marquee_) {
        LONG_PTR style = GetWindowLongPtrW(progress_, GWL_STYLE);
        SetWindowLongPtrW(progress_, GWL_STYLE, marquee ? (style | PBS_MARQUEE) : (style & ~PBS_MARQUEE));
        SendMessageW(progress_, PBM_SETMARQUEE, marquee, 0);
        marquee_ = marquee;
    }
    if (!marquee) SendMessageW(progress_, PBM_SETPOS, job.running ? static_cast<WPARAM>(job.fraction * 1000) : 0, 0);
    EnableWindow(cancel_, job.running && job.cancellable && !job.cancelRequested);
}

void MainWindow::showStatus() {
    const ArchiveRows& rows = browser_.rows();
    const std::vector<std::size_t> selected = selectedRows();
    std::wstring shown =
        std::to_wstring(rows.rowCount()) + L" of " + std::to_wstring(rows.listing().entries.size()) + L" entries";
    if (browser_.foundNeedle()) shown += L" holding \"" + fromLibrary(*browser_.foundNeedle()) + L"\"";
    const std::wstring parts[] = {
        shown,
        byteCount(rows.listing().contentBytes) + L" content bytes",
        byteCount(rows.listing().unusedBytes) + L" unused bytes",
        std::to_wstring(selected.size()) + L" selected, " + byteCount(rows.contentBytes(selected)) + L" bytes",
    };
    for (std::size_t part = 0; part < std::size(parts); ++part) {
        SendMessageW(status_, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(parts[part].c_str()));
    }
}

void MainWindow::showRecent() {
    while (GetMenuItemCount(recentMenu_) > 0) DeleteMenu(recentMenu_, 0, MF_BYPOSITION);
    const auto& paths = browser_.recent().paths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::wstring text = L"&" + std::to_wstring(i + 1) + L" " + fromLibrary(paths[i]);
        AppendMenuW(recentMenu_, MF_STRING, kRecentFirst + static_cast<UINT_PTR>(i), text.c_str());
    }
    if (paths.empty()) AppendMenuW(recentMenu_, MF_STRING | MF_GRAYED, 0, L"(none)");
}

void MainWindow::chooseAndOpen() {
    if (const std::optional<std::wstring> path = chooseFile(window_, L"Open a databin archive", true)) open(*path);
}

void MainWindow::copyRows() {
    if (GetFocus() == filter_ || GetFocus() == messages_ || GetFocus() == damaged_) {
        SendMessageW(GetFocus(), WM_COPY, 0, 0);
        return;
    }
    const std::wstring text = fromLibrary(browser_.rows().rowsText(selectedRows()));
    if (text.empty() || !OpenClipboard(window_)) return;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    }
    CloseClipboard();
}

void MainWindow::selectAll() {
    if (GetFocus() == filter_ || GetFocus() == messages_ || GetFocus() == damaged_) {
        SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
        return;
    }
    ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
    SetFocus(list_);
}

void MainWindow::extract(bool selectionOnly) {
    if (!browser_.hasArchive()) return;
    std::vector<std::uint32_t> entries;
    if (selectionOnly) {
        entries = browser_.rows().entryNumbers(selectedRows());
        if (entries.empty()) {
            MessageBoxW(window_, L"Select the entries to extract first, or use Extract all.", kTitle,
                        MB_ICONINFORMATION);
            return;
        }
    }
    const std::optional<std::wstring> folder = chooseFolder(window_, L"Extract into folder");
    if (folder) browser_.extract(entries, toLibrary(*folder));
}

void MainWindow::replaceSelected(const std::wstring* filePath, bool fileIsArchive) {
    if (!browser_.hasArchive()) return;
    const std::vector<std::size_t> rows = selectedRows();
    if (rows.size() != 1) {
        MessageBoxW(window_, L"Select the one entry to replace.", kTitle, MB_ICONINFORMATION);
        return;
    }
    const std::uint32_t entry = browser_.rows().entryAt(rows[0]).entryNumber;
    std::optional<std::wstring> path = filePath != nullptr ? std::optional<std::wstring>(*filePath)
                                                           : chooseFile(window_, L"Replace the entry with", false);
    if (!path) return;
    if (filePath != nullptr) {
        std::wstring question = L"Replace entry " + std::to_wstring(entry) + L" (" +
                                fromLibrary(browser_.rows().cellText(rows[0], Column::Name)) + L") with " + *path +
                                L"?";
        // An archive dropped onto a row was more likely meant to be opened: Enter keeps the entry.
        if (fileIsArchive) question += L"\r\n\r\nThat file is itself a databin archive.";
        const UINT buttons = MB_OKCANCEL | (fileIsArchive ? MB_ICONWARNING | MB_DEFBUTTON2 : MB_ICONQUESTION);
        if (MessageBoxW(window_, question.c_str(), kTitle, buttons) != IDOK) return;
    }
    browser_.replaceEntry(entry, toLibrary(*path));
}

void MainWindow::importFolder(const std::wstring* folder) {
    if (!browser_.hasArchive()) return;
    const std::optional<std::wstring> dir = folder != nullptr ? std::optional<std::wstring>(*folder)
                                                              : chooseFolder(window_, L"Put back the files of folder");
    if (dir) browser_.previewFolder(toLibrary(*dir));  // confirmPutBack() asks once it is done
}

void MainWindow::confirmPutBack(const FolderPreview& preview) {
    if (!preview.usable) {
        MessageBoxW(window_, messageText(preview.lines).c_str(), L"Put a folder back", MB_ICONERROR);
        return;
    }
    // The whole dry run is in the messages pane; the question shows its start.
    std::size_t cut = 0;
    for (int lines = 0; lines < 25 && cut != std::string::npos; ++lines) cut = preview.lines.find('\n', cut + 1);
    const PutBackAnswer answer = askPutBack(
        window_, messageText(cut == std::string::npos ? preview.lines : preview.lines.substr(0, cut + 1) + "...\n"));
    if (!answer.write) return;
    std::optional<std::wstring> backupDir;
    if (answer.backUp) {
        backupDir = chooseFolder(window_, L"Back up the replaced entries into folder");
        if (!backupDir) return;
    }
    browser_.importFolder(preview.dir, backupDir ? toLibrary(*backupDir) : std::string());
}

void MainWindow::find() {
    if (!browser_.hasArchive()) return;
    if (const std::optional<FindWords> words = askFind(window_, lastFind_)) {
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
    const std::optional<std::string> badWord = browser_.rows().setFilter(toLibrary(windowText(filter_)));
    if (badWord) {
        const std::wstring text = fromLibrary(databin::badSelectorMessage(*badWord));
        SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return;
    }
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
    showRows();
}

std::vector<std::size_t> MainWindow::selectedRows() const {
    std::vector<std::size_t> rows;
    for (int item = ListView_GetNextItem(list_, -1, LVNI_SELECTED); item >= 0;
         item = ListView_GetNextItem(list_, item, LVNI_SELECTED)) {
        rows.push_back(static_cast<std::size_t>(item));
    }
    return rows;
}

}  // namespace gui::win32
