// gui/platform/PlatformWindowWin32.cpp: window class, window procedure, timer, capture, keyboard
// hook and the DIB-section tile blit.
#include "gui/platform/PlatformWindowWin32.h"

#include <cstdint>
#include <cstring>

#include "gui/EditorBinding.h"
#include "gui/KeyEvent.h"
#include "gui/Surface.h"
#include "gui/TileSurface.h"
#include "gui/platform/ModuleInstanceWin32.h"
#include "gui/platform/NativeMenuWin32.h"

namespace {
const char kClassName[] = "xVstPcBindingWndClass";
const char kWindowTitle[] = "xVstPcBindingWnd";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriodMs = 50;

// Process-wide, touched only on the host's GUI thread (constructors, destructors, open).
int windowCount = 0;
bool classRegistered = false;
bool hookInstalled = false;
HHOOK hook = nullptr;

int16_t lowWord(LPARAM value) {
    return static_cast<int16_t>(value & 0xFFFF);
}
int16_t highWord(LPARAM value) {
    return static_cast<int16_t>((value >> 16) & 0xFFFF);
}
bool keyHeld(int virtualKey) {
    return GetKeyState(virtualKey) < 0;
}

// Shift and Control from a mouse message's key-state bits; Alt is not among them.
uint8_t mouseModifiers(WPARAM keyState) {
    return static_cast<uint8_t>(((keyState & MK_SHIFT) ? KeyEvent::kShift : 0) |
                                ((keyState & MK_CONTROL) ? KeyEvent::kControl : 0) |
                                (keyHeld(VK_MENU) ? KeyEvent::kAlt : 0));
}
// Shift, Control and Alt as held now, for input the window makes up itself.
uint8_t heldModifiers() {
    return static_cast<uint8_t>((keyHeld(VK_SHIFT) ? KeyEvent::kShift : 0) |
                                (keyHeld(VK_CONTROL) ? KeyEvent::kControl : 0) |
                                (keyHeld(VK_MENU) ? KeyEvent::kAlt : 0));
}
}  // namespace

PlatformWindow* createPlatformWindow() {
    NativeMenu::setFactory(&NativeMenuWin32::create);
    return new PlatformWindowWin32();
}

PlatformWindowWin32::PlatformWindowWin32() {
    ++windowCount;
    if (classRegistered) return;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = 0;  // no double-click messages
    windowClass.lpfnWndProc = &PlatformWindowWin32::windowProcedure;
    windowClass.hInstance = moduleInstance();
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = kClassName;
    // On failure the next window tries again; open fails meanwhile.
    classRegistered = RegisterClassExA(&windowClass) != 0;
}

PlatformWindowWin32::~PlatformWindowWin32() {
    close();
    if (tileContext) {
        SelectObject(tileContext, previousBitmap);
        DeleteDC(tileContext);
    }
    if (tileBitmap) DeleteObject(tileBitmap);
    if (hookInstalled && windowCount == 1) {
        UnhookWindowsHookEx(hook);
        hook = nullptr;
        hookInstalled = false;  // a window created later installs it again
    }
    if (--windowCount == 0 && classRegistered) {
        UnregisterClassA(kClassName, moduleInstance());
        classRegistered = false;
    }
}

bool PlatformWindowWin32::open(EditorBinding& owner, void* parent, const Rect& bounds) {
    close();
    if (!classRegistered) return false;
    binding = &owner;
    HWND parentWindow = static_cast<HWND>(parent);
    window =
        CreateWindowExA(0, kClassName, kWindowTitle, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                        bounds.x, bounds.y, bounds.width, bounds.height, parentWindow, nullptr, moduleInstance(), this);
    if (!window) return false;
    if (!hookInstalled) {
        // Keys go to the host's focused window; the hook sees them on the way.
        hook = SetWindowsHookExA(WH_GETMESSAGE, &PlatformWindowWin32::keyboardHook, nullptr,
                                 GetWindowThreadProcessId(parentWindow, nullptr));
        hookInstalled = hook != nullptr;
    }
    return true;
}

void PlatformWindowWin32::resize(int32_t width, int32_t height) {
    if (!window || width <= 0 || height <= 0) return;
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

double PlatformWindowWin32::desktopScale(void* parent) {
    // Windows 10 1607 and later know each monitor's DPI; looked up by name so the DLL still
    // loads on older systems.
    using DpiForWindow = UINT(WINAPI*)(HWND);
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    UINT dpi = 0;
    if (dpiForWindow && parent) dpi = dpiForWindow(static_cast<HWND>(parent));
    if (dpi == 0) {
        HDC screen = GetDC(nullptr);
        if (screen) {
            dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
            ReleaseDC(nullptr, screen);
        }
    }
    return dpi > 0 ? dpi / 96.0 : 0.0;
}

void PlatformWindowWin32::close() {
    if (!window) return;
    DestroyWindow(window);  // its destroy message stops the timer
    window = nullptr;
}

void PlatformWindowWin32::invalidate(const Rect& area) {
    if (!window) return;
    RECT r{area.x, area.y, area.x + area.width, area.y + area.height};
    InvalidateRect(window, &r, FALSE);
}

void PlatformWindowWin32::captureMouse() {
    if (window) SetCapture(window);
}

void PlatformWindowWin32::releaseMouse() {
    // Only ours to release: a menu or the host may hold the capture by now.
    if (!window || GetCapture() != window) return;
    releasing = true;
    ReleaseCapture();
    releasing = false;
}

POINT PlatformWindowWin32::cursorInWindow() const {
    POINT p{0, 0};
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    return p;
}

bool PlatformWindowWin32::createTileBuffer() {
    if (tileContext) return true;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);  // 40
    info.bmiHeader.biWidth = TileSurface::kSize;
    info.bmiHeader.biHeight = -TileSurface::kSize;  // rows top to bottom, like the tile
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = TileSurface::kSize * TileSurface::kStride;
    tileContext = CreateCompatibleDC(nullptr);
    if (!tileContext) return false;
    tileBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &tilePixels, nullptr, 0);
    if (!tileBitmap || !tilePixels) {
        DeleteDC(tileContext);
        tileContext = nullptr;
        return false;
    }
    previousBitmap = SelectObject(tileContext, tileBitmap);
    return true;
}

void PlatformWindowWin32::blit(void* nativeContext, Surface& tile) {
    const Rect r = tile.getRect();
    const uint8_t* pixels = tile.getPixels();
    if (!nativeContext || !pixels || r.isEmpty() || !createTileBuffer()) return;
    // The view tree paints into a portable buffer; the DIB section is where GDI can read it.
    GdiFlush();
    uint8_t* target = static_cast<uint8_t*>(tilePixels);
    for (int32_t row = 0; row < r.height; ++row)
        std::memcpy(target + row * TileSurface::kStride, pixels + row * tile.getStride(),
                    static_cast<size_t>(r.width) * 4);
    BitBlt(static_cast<HDC>(nativeContext), r.x, r.y, r.width, r.height, tileContext, 0, 0, SRCCOPY);
}

LRESULT CALLBACK PlatformWindowWin32::windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        auto* self = static_cast<PlatformWindowWin32*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window = hwnd;
        SetTimer(hwnd, kTimerId, kTimerPeriodMs, nullptr);
        return 0;
    }
    auto* self = reinterpret_cast<PlatformWindowWin32*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self || !self->binding) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_DESTROY) {
        KillTimer(hwnd, kTimerId);
        return 0;
    }
    return self->handleMessage(message, wParam, lParam);
}

LRESULT PlatformWindowWin32::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    EditorBinding& b = *binding;
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            const RECT& u = paint.rcPaint;
            b.handlePaint(dc, Rect(u.left, u.top, u.right - u.left, u.bottom - u.top));
            EndPaint(window, &paint);
            return 0;
        }
        case WM_TIMER: b.handleTimer(); return 0;
        case 0x02E0:  // WM_DPICHANGED: a top-level window moved to a monitor of another DPI
        case 0x02E3:  // WM_DPICHANGED_AFTERPARENT: the same, told to a child like ours
            b.handleDesktopScaleChanged(desktopScale(GetParent(window)));
            return 0;
        case WM_MOUSEMOVE:
            if (!trackingLeave) {
                TRACKMOUSEEVENT track{};
                track.cbSize = sizeof(track);
                track.dwFlags = TME_LEAVE;
                track.hwndTrack = window;
                trackingLeave = TrackMouseEvent(&track) != FALSE;
            }
            b.handleMouseMove(lowWord(lParam), highWord(lParam), mouseModifiers(wParam));
            return 0;
        case WM_MOUSELEAVE: {
            // The last move inside may have been over a control: the view tree hears where the
            // pointer went, so hover hints come down. While captured, moves keep coming anyway.
            trackingLeave = false;
            if (GetCapture() == window) return 0;
            const POINT p = cursorInWindow();
            b.handleMouseMove(p.x, p.y, heldModifiers());
            return 0;
        }
        case WM_CAPTURECHANGED: {
            // Another window took the mouse while a button was held (a popup menu's tracking, the
            // host): the release goes there, so the view tree hears it now.
            if (releasing || reinterpret_cast<HWND>(lParam) == window) return 0;
            const POINT p = cursorInWindow();
            b.handleCaptureLost(p.x, p.y, heldModifiers());
            return 0;
        }
        case WM_LBUTTONDOWN: b.handleLeftDown(lowWord(lParam), highWord(lParam), mouseModifiers(wParam)); return 0;
        case WM_LBUTTONUP: b.handleLeftUp(lowWord(lParam), highWord(lParam), mouseModifiers(wParam)); return 0;
        case WM_RBUTTONDOWN: b.handleRightDown(lowWord(lParam), highWord(lParam), mouseModifiers(wParam)); return 0;
        case WM_RBUTTONUP: b.handleRightUp(lowWord(lParam), highWord(lParam), mouseModifiers(wParam)); return 0;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK: return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

BOOL CALLBACK PlatformWindowWin32::findBindingWindow(HWND hwnd, LPARAM found) {
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) != &PlatformWindowWin32::windowProcedure)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

LRESULT CALLBACK PlatformWindowWin32::keyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) return CallNextHookEx(hook, code, wParam, lParam);
    // Only when the focus is on a window that contains an editor; a text field elsewhere in the
    // host keeps its keys.
    HWND focus = GetFocus();
    HWND editorWindow = nullptr;
    if (focus)
        EnumChildWindows(focus, &PlatformWindowWin32::findBindingWindow, reinterpret_cast<LPARAM>(&editorWindow));
    auto* self =
        editorWindow ? reinterpret_cast<PlatformWindowWin32*>(GetWindowLongPtrA(editorWindow, GWLP_USERDATA)) : nullptr;
    if (!self || !self->binding) return CallNextHookEx(hook, code, wParam, lParam);
    EditorBinding& b = *self->binding;
    const MSG& msg = *reinterpret_cast<const MSG*>(lParam);
    const uint8_t keyModifiers = static_cast<uint8_t>((keyHeld(VK_SHIFT) ? KeyEvent::kShift : 0) |
                                                      (keyHeld(VK_CONTROL) ? KeyEvent::kControl : 0));
    bool handled = false;
    switch (msg.message) {
        case WM_SETFOCUS: b.handleFocusGained(); return 1;
        case WM_KILLFOCUS: b.handleFocusLost(); return 1;
        case WM_KEYDOWN: handled = b.handleKeyDown(static_cast<int32_t>(msg.wParam), keyModifiers); break;
        case WM_SYSKEYDOWN:
            handled = b.handleKeyDown(static_cast<int32_t>(msg.wParam), keyModifiers | KeyEvent::kAlt);
            break;
        case WM_KEYUP: handled = b.handleKeyUp(static_cast<int32_t>(msg.wParam), keyModifiers); break;
        case WM_SYSKEYUP:
            handled = b.handleKeyUp(static_cast<int32_t>(msg.wParam), keyModifiers | KeyEvent::kAlt);
            break;
        case WM_MOUSEWHEEL:
            handled = b.handleWheel(highWord(static_cast<LPARAM>(msg.wParam)), mouseModifiers(LOWORD(msg.wParam)));
            break;
        default: return CallNextHookEx(hook, code, wParam, lParam);
    }
    // The message goes on to its window either way; a used key just skips the other hooks.
    return handled ? 1 : CallNextHookEx(hook, code, wParam, lParam);
}
