// PreviewPane: the three views and their caption; images decoded by the Windows Imaging
// Component into a DIB section that a small window of its own draws.
#include "gui/win32/preview_pane.h"

#include <commctrl.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <algorithm>
#include <array>

#include "gui/model/preview_layout.h"
#include "gui/model/window_geometry.h"
#include "gui/win32/text.h"

namespace gui::win32 {
namespace {

// Shows one preview at a time in a caption and three windows that share the same place, of which
// place() leaves view_ alone visible. create() comes first, since the other methods send messages
// to its windows; show() then takes a preview over, fills the view for its kind and falls back to
// hex when an image does not decode. The hex list holds no text: it asks through notify(), which
// may answer with an ellipsis and start a timer whose tick runs catchUp(). waiting_,
// shownProblemSize_ and the list's item count link those two.
constexpr wchar_t kImageClass[] = L"DatabinPreviewImage";
// An image larger than this on either side is scaled down as it is decoded: the pane never
// shows more, and a huge one would take gigabytes as pixels.
constexpr UINT kMostImageSide = 4096;

// Releases a COM interface when it goes.
template <class T>
class Com {
public:
    Com() = default;
    ~Com() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    // A copy would release the same reference a second time.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    // Gives the address for a call to fill. It does not release a pointer already held, so fill
    // each Com once.
    T** put() { return &pointer_; }
    T* get() const { return pointer_; }
    T* operator->() const { return pointer_; }

private:
    T* pointer_ = nullptr;
};

// The image in `bytes` as a 32-bit top-down DIB section, or nothing when WIC cannot decode it.
HBITMAP decodeImage(const std::vector<std::uint8_t>& bytes, SIZE& size) {
    // COM must already be initialised on this thread; otherwise this call fails and the image
    // counts as undecodable.
    Com<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.put()))))
        return nullptr;
    // SHCreateMemStream returns the interface itself, not an HRESULT, so its failure shows as the
    // null pointer tested first below.
    Com<IStream> stream;
    *stream.put() = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICFormatConverter> converter;
    // The chain stops at the first failure, so decoder is used only after it has been filled. Of a
    // file with several frames, frame 0 is shown.
    if (stream.get() == nullptr ||
        FAILED(
            factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put())) ||
        FAILED(decoder->GetFrame(0, frame.put())) || FAILED(factory->CreateFormatConverter(converter.put())))
        return nullptr;
    UINT width = 0;
    UINT height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0) return nullptr;
    // Points at the last stage so far, the frame or the scaler, without owning it; the Com objects
    // keep both alive until the pixels are copied.
    IWICBitmapSource* source = frame.get();
    Com<IWICBitmapScaler> scaler;
    if (width > kMostImageSide || height > kMostImageSide) {
        const ImagePlace fitted =
            fitImage(static_cast<int>(width), static_cast<int>(height), kMostImageSide, kMostImageSide);
        // A very thin image, say 100000 by 1, could round to 0 on its short side, and neither the
        // scaler nor the DIB section can be made with an empty side.
        width = static_cast<UINT>(std::max(1, fitted.width));
        height = static_cast<UINT>(std::max(1, fitted.height));
        if (FAILED(factory->CreateBitmapScaler(scaler.put())) ||
            FAILED(scaler->Initialize(source, width, height, WICBitmapInterpolationModeFant)))
            return nullptr;
        source = scaler.get();
    }
    // 32-bit BGRA is the byte order of a 32-bit BI_RGB section, so the pixels can be copied
    // straight into it.
    if (FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                     WICBitmapPaletteTypeCustom)))
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as WIC gives the rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The memory behind bits belongs to the bitmap and goes with DeleteObject; it is not freed
    // separately.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return nullptr;
    // Four bytes a pixel keep each row a multiple of four, as a DIB needs, without padding: 3
    // pixels take 12 bytes. At 4096 by 4096 the whole buffer is 67,108,864 bytes, which fits a
    // UINT.
    const UINT stride = width * 4;
    if (FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    // Written on success alone, so after a failure the caller's size stays as it was.
    size = {static_cast<LONG>(width), static_cast<LONG>(height)};
    return bitmap;
}

LRESULT CALLBACK imageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    // BeginPaint also marks the window as drawn; without it Windows would go on sending WM_PAINT.
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // Fills the whole client area, so the margins around the image show no remains of an earlier
    // one.
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    // The pointer is null until create() sets it, and a paint before that draws only the
    // background.
    const auto* image = reinterpret_cast<const PaneImage*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (image != nullptr && image->bitmap != nullptr) {
        const ImagePlace place = fitImage(image->size.cx, image->size.cy, client.right, client.bottom);
        const HDC source = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(source, image->bitmap);
        // HALFTONE averages pixels when shrinking; Windows asks for the brush origin to be set
        // again after choosing it.
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, place.left, place.top, place.width, place.height, source, 0, 0, image->size.cx, image->size.cy,
                   SRCCOPY);
        // A bitmap cannot be deleted while a device context holds it, so putting the old one back
        // lets clearImage() delete it later.
        SelectObject(source, old);
        DeleteDC(source);
    }
    EndPaint(window, &paint);
    return 0;
}

// The hex list's timer after which it asks again for the lines still on their way.
constexpr UINT_PTR kAskAgainTimer = 1;

// Without WS_VISIBLE and with no size, the control stays unseen until place() moves and shows it.
HWND child(HWND parent, const wchar_t* className, DWORD style, DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, className, L"", WS_CHILD | style, 0, 0, 0, 0, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// GetFocus() returns null when no window of this thread has the focus, which would match a control
// not yet created.
bool hasFocus(HWND control) { return control != nullptr && GetFocus() == control; }

void putOnClipboard(HWND owner, const std::wstring& text) {
    if (text.empty() || !OpenClipboard(owner)) return;
    EmptyClipboard();
    // The clipboard takes movable memory, and the text needs its terminator: "abc" takes 4
    // characters, 8 bytes.
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
        std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
        GlobalUnlock(memory);
        // Once accepted, the memory belongs to the system; it is freed here only when it was
        // refused.
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    }
    CloseClipboard();
}

}  // namespace

PreviewPane::~PreviewPane() {
    clearImage();
    if (monospace_ != nullptr) DeleteObject(monospace_);
}

LRESULT CALLBACK PreviewPane::hexListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR pane) {
    if (message == WM_TIMER && wParam == kAskAgainTimer) {
        // A window timer repeats until it is killed. Killing it before catchUp() keeps a new one
        // that the refresh may lead notify() to set.
        KillTimer(list, kAskAgainTimer);
        reinterpret_cast<PreviewPane*>(pane)->catchUp();
        return 0;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

// What the lines read since the last turn found out: where the content ends, and its problem.
void PreviewPane::catchUp() {
    // Lets the next request in notify() take one more step towards a line out of reach.
    waiting_ = false;
    // The timer may still fire after show() has emptied the pane.
    if (!preview_) return;
    if (preview_->problemLine().size() != shownProblemSize_) showCaption(captionText_);
    const auto count = static_cast<int>(preview_->hexLineCount());
    // LVSICF_NOSCROLL keeps the reader's place when the number of lines changes.
    if (count != ListView_GetItemCount(hex_)) ListView_SetItemCountEx(hex_, count, LVSICF_NOSCROLL);
    // Makes the visible rows ask again. Rows still out of reach set the timer once more, so the
    // cycle ends when the visible lines are there and nothing new was learnt.
    InvalidateRect(hex_, nullptr, FALSE);
}

void PreviewPane::create(HWND parent) {
    WNDCLASSEXW imageClass{};
    imageClass.cbSize = sizeof imageClass;
    imageClass.lpfnWndProc = imageProcedure;
    imageClass.hInstance = GetModuleHandleW(nullptr);
    imageClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    imageClass.lpszClassName = kImageClass;
    // For a second pane this fails because the class exists already, which does no harm: child()
    // needs only its name.
    RegisterClassExW(&imageClass);
    caption_ = child(parent, L"STATIC", SS_LEFT | SS_NOPREFIX);
    image_ = child(parent, kImageClass, 0, WS_EX_CLIENTEDGE);
    // The window keeps the address of shownImage_, so the pane must stay where it is in memory
    // while the window lives. A new image then needs only a repaint.
    SetWindowLongPtrW(image_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&shownImage_));
    text_ = child(parent, L"EDIT", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_NOHIDESEL,
                  WS_EX_CLIENTEDGE);
    SendMessageW(text_, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    hex_ = child(parent, WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                 WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(hex_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // hexListProcedure() is static and gets the pane back from this last argument.
    SetWindowSubclass(hex_, hexListProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    const std::array<const wchar_t*, 3> titles = {L"Offset", L"Hex", L"Characters"};
    for (std::size_t c = 0; c < titles.size(); ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<wchar_t*>(titles[c]);
        ListView_InsertColumn(hex_, static_cast<int>(c), &column);
    }
    // Needs all the controls above. As shown_ is still false, they stay hidden until place() is
    // called with true.
    show(nullptr);
}

void PreviewPane::setFonts(HFONT font, int dpi) {
    SendMessageW(caption_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Only stored here; the new height shows at the next place().
    captionHeight_ = scaledForDpi(kPreviewCaptionHeight, dpi);
    LOGFONTW base{};
    GetObjectW(font, sizeof base, &base);
    LOGFONTW mono{};
    mono.lfHeight = base.lfHeight;
    mono.lfCharSet = DEFAULT_CHARSET;
    mono.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    wcscpy_s(mono.lfFaceName, L"Consolas");
    const HFONT monospace = CreateFontIndirectW(&mono);
    SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(monospace), TRUE);
    SendMessageW(hex_, WM_SETFONT, reinterpret_cast<WPARAM>(monospace), TRUE);
    // The old font goes only after both controls have been given the new one, since a control does
    // not own its font.
    if (monospace_ != nullptr) DeleteObject(monospace_);
    monospace_ = monospace;
    // The columns hold 8 offset digits, 16 bytes in hex and 16 characters of the monospace font.
    const HDC dc = GetDC(hex_);
    const HGDIOBJ old = SelectObject(dc, monospace);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hex_, dc);
    const int margin = scaledForDpi(14, dpi);
    // With characters 8 pixels wide and a margin of 14, the columns come to 86, 406 and 142
    // pixels. The 49 covers 16 bytes at two digits and a space each, plus one.
    ListView_SetColumnWidth(hex_, 0, metrics.tmAveCharWidth * 9 + margin);
    ListView_SetColumnWidth(hex_, 1, metrics.tmAveCharWidth * 49 + margin);
    ListView_SetColumnWidth(hex_, 2, metrics.tmAveCharWidth * 16 + margin);
}

void PreviewPane::place(const RECT& area, bool shown) {
    // Remembered so that show() can lay the pane out again with a new view_.
    shown_ = shown;
    area_ = area;
    const int width = std::max(0L, area.right - area.left);
    // The caption gives way in a low pane: with a captionHeight_ of 40, an area 300 high leaves
    // 260 for the view, and one 15 high gives the caption 15 and the view 0.
    const int captionHeight = std::min<int>(std::max(0L, area.bottom - area.top), captionHeight_);
    MoveWindow(caption_, area.left, area.top, width, captionHeight, TRUE);
    for (HWND view : {image_, text_, hex_}) {
        MoveWindow(view, area.left, area.top + captionHeight, width,
                   std::max(0, static_cast<int>(area.bottom - area.top) - captionHeight), TRUE);
    }
    ShowWindow(caption_, shown ? SW_SHOW : SW_HIDE);
    for (HWND view : {image_, text_, hex_}) ShowWindow(view, shown && view == view_ ? SW_SHOW : SW_HIDE);
}

void PreviewPane::show(std::unique_ptr<EntryPreview> preview) {
    preview_ = std::move(preview);
    // A step taken for the previous preview must not hold back the first line of this one.
    waiting_ = false;
    clearImage();
    SetWindowTextW(text_, L"");
    ListView_SetItemCountEx(hex_, 0, 0);
    // The hex list also stands for an empty pane: its frame shows where the preview goes.
    view_ = hex_;
    if (!preview_) {
        SetWindowTextW(caption_, fromLibrary(kNoPreviewCaption).c_str());
    } else if (preview_->kind() == PreviewKind::Image && showImage()) {
        view_ = image_;
    } else if (preview_->kind() == PreviewKind::Text) {
        SetWindowTextW(text_, messageText(preview_->text()).c_str());
        showCaption(preview_->caption());
        view_ = text_;
    } else {
        // An image that cannot be decoded shows in hex, under the caption that says so.
        ListView_SetItemCountEx(hex_, static_cast<int>(preview_->hexLineCount()), 0);
        // For an image that failed, showImage() has already set the caption, and the preview's
        // general one would replace it.
        if (preview_->kind() == PreviewKind::Hex) showCaption(preview_->caption());
    }
    place(area_, shown_);
    InvalidateRect(image_, nullptr, TRUE);
}

bool PreviewPane::showImage() {
    // Overwrites the handle without deleting it, so clearImage() must have run before, as it does
    // in show().
    shownImage_.bitmap = decodeImage(preview_->imageBytes(), shownImage_.size);
    showCaption(shownImage_.bitmap != nullptr ? preview_->imageCaption(shownImage_.size.cx, shownImage_.size.cy)
                                              : preview_->undecodedImageCaption());
    return shownImage_.bitmap != nullptr;
}

// The caption, with the entry's problem on the line below when a read met one.
void PreviewPane::showCaption(const std::string& caption) {
    // Kept so that catchUp() can show the same caption again once a problem line appears. preview_
    // must not be null here.
    captionText_ = caption;
    const std::string& problem = preview_->problemLine();
    shownProblemSize_ = problem.size();
    SetWindowTextW(caption_, messageText(problem.empty() ? caption : caption + "\n" + problem).c_str());
}

void PreviewPane::clearImage() {
    if (shownImage_.bitmap != nullptr) DeleteObject(shownImage_.bitmap);
    // Forgetting the handle keeps the image window from drawing a deleted bitmap and makes a
    // second call harmless.
    shownImage_ = {};
}

bool PreviewPane::notify(const NMHDR& header) {
    if (header.hwndFrom != hex_) return false;
    if (header.code == LVN_GETDISPINFOW && preview_) {
        // The list reads the answer from this same structure, so it is written to despite the
        // const header.
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header))->item;
        if ((item.mask & LVIF_TEXT) != 0) {
            const auto number = static_cast<std::uint64_t>(item.iItem);
            // One step towards lines out of reach per turn of the window: the others wait for
            // the timer, which gives the window its turn first.
            const std::optional<HexLine> line =
                waiting_ && !preview_->hexLineReady(number) ? std::nullopt : preview_->hexLineAt(number);
            // Reading a line can reveal more than the line: if the list was told 1000 lines and
            // the content turns out to end at 640, the counts differ and catchUp() corrects the
            // list.
            const bool learnt = preview_->problemLine().size() != shownProblemSize_ ||
                                static_cast<int>(preview_->hexLineCount()) != ListView_GetItemCount(hex_);
            if (!line || learnt) SetTimer(hex_, kAskAgainTimer, 10, nullptr);  // catchUp() then
            if (!line) {
                waiting_ = true;
                cellBuffer_ = L"\u2026";
            } else {
                cellBuffer_ = fromLibrary(item.iSubItem == 0   ? line->offset
                                          : item.iSubItem == 1 ? line->hex
                                                               : line->chars);
            }
            // The list reads the text after this returns, so it must live in a member and not in a
            // local string.
            item.pszText = cellBuffer_.data();
        }
    }
    return true;
}

bool PreviewPane::copy() {
    if (hasFocus(text_)) {
        SendMessageW(text_, WM_COPY, 0, 0);
        return true;
    }
    if (!hasFocus(hex_) || !preview_) return false;
    std::vector<std::uint64_t> lines;
    // Starting from -1 includes row 0. The limit bounds the work when selectAll() has marked a
    // very long list.
    for (int item = ListView_GetNextItem(hex_, -1, LVNI_SELECTED); item >= 0 && lines.size() < kMostCopiedHexLines;
         item = ListView_GetNextItem(hex_, item, LVNI_SELECTED)) {
        lines.push_back(static_cast<std::uint64_t>(item));
    }
    putOnClipboard(GetParent(hex_), messageText(preview_->hexText(lines)));
    return true;
}

bool PreviewPane::selectAll() {
    if (hasFocus(text_)) {
        SendMessageW(text_, EM_SETSEL, 0, -1);
        return true;
    }
    if (!hasFocus(hex_)) return false;
    // The index -1 applies the state to all rows in one call.
    ListView_SetItemState(hex_, -1, LVIS_SELECTED, LVIS_SELECTED);
    return true;
}

}  // namespace gui::win32
