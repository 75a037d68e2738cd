// gui/platform/PlatformWindowX11.cpp: the editor's X11 child window: creation inside the host's
// window, the event pump and timer run from the host's idle call, and the tile blit.
#include "gui/platform/PlatformWindowX11.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/EditorBinding.h"
#include "gui/KeyEvent.h"
#include "gui/Surface.h"
#include "gui/Zoom.h"
#include "gui/platform/ErrorTrapX11.h"
#include "gui/platform/KeyMapX11.h"
#include "gui/platform/NativeMenuX11.h"

namespace {
constexpr auto kTimerPeriod = std::chrono::milliseconds(50);
constexpr long kEventMask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                            KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;

// Whether a focus event says the keyboard focus itself came to or left this window. X11 also
// reports the pointer's window as losing and gaining "pointer focus" (NotifyPointer) while the
// focus moves between PointerRoot and a window: our own XSetInputFocus on a press does that.
bool realFocusChange(const XFocusChangeEvent& event) {
    return event.mode == NotifyNormal &&
           (event.detail == NotifyAncestor || event.detail == NotifyInferior || event.detail == NotifyNonlinear);
}

std::vector<PlatformWindowX11*>& openWindows() {
    static std::vector<PlatformWindowX11*> windows;
    return windows;
}

uint8_t modifiersOf(unsigned int state) {
    return static_cast<uint8_t>(((state & ShiftMask) ? KeyEvent::kShift : 0) |
                                ((state & ControlMask) ? KeyEvent::kControl : 0) |
                                ((state & Mod1Mask) ? KeyEvent::kAlt : 0));
}

}  // namespace

PlatformWindow* createPlatformWindow() {
    NativeMenu::setFactory(&NativeMenuX11::create);
    return new PlatformWindowX11();
}

PlatformWindowX11::~PlatformWindowX11() {
    close();
}

PlatformWindowX11* PlatformWindowX11::find(::Window id) {
    for (PlatformWindowX11* w : openWindows())
        if (w->window == id) return w;
    return nullptr;
}

bool PlatformWindowX11::open(EditorBinding& owner, void* parent, const Rect& bounds) {
    if (pumpDepth > 0) return false;  // not from inside our own event handling
    close();
    const ::Window parentId = static_cast<::Window>(reinterpret_cast<uintptr_t>(parent));
    if (parentId == 0 || bounds.isEmpty()) return false;
    display = XOpenDisplay(nullptr);
    if (!display) return false;
    binding = &owner;
    width = bounds.width;
    height = bounds.height;
    bool created = false;
    {
        ErrorTrapX11 trap(display);
        XWindowAttributes parentAttributes;
        if (XGetWindowAttributes(display, parentId, &parentAttributes) && !trap.failed()) {
            // The screen's default visual, whatever the parent's: our own colormap and border
            // make a child of another depth legal.
            Screen* screen = parentAttributes.screen;
            visual = DefaultVisualOfScreen(screen);
            depth = DefaultDepthOfScreen(screen);
            XSetWindowAttributes attributes{};
            attributes.colormap = DefaultColormapOfScreen(screen);
            attributes.border_pixel = 0;
            attributes.background_pixmap = None;  // never erased: every paint covers its area
            attributes.bit_gravity = NorthWestGravity;
            attributes.event_mask = kEventMask;
            window = XCreateWindow(display, parentId, bounds.x, bounds.y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, depth, InputOutput, visual,
                                   CWColormap | CWBorderPixel | CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
            if (window) {
                gc = XCreateGC(display, window, 0, nullptr);
                XMapWindow(display, window);
            }
            created = window != 0 && gc != nullptr && !trap.failed();
        }
    }
    if (!created) {
        destroyNativeWindow();
        return false;
    }
    directPixels = visual->c_class == TrueColor && (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000 &&
                   visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
    openWindows().push_back(this);
    lastTick = std::chrono::steady_clock::now();
    invalidate(Rect(0, 0, width, height));
    return true;
}

void PlatformWindowX11::resize(int32_t newWidth, int32_t newHeight) {
    if (!isUsable() || newWidth <= 0 || newHeight <= 0) return;
    if (newWidth == width && newHeight == height) return;
    width = newWidth;
    height = newHeight;
    {
        ErrorTrapX11 trap(display);
        XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display, False);
    }
    invalidate(Rect(0, 0, width, height));
}

double PlatformWindowX11::scaleFrom(const char* resources, const char* gdkScale) {
    if (resources) {
        // Lines of "name:\tvalue"; the desktop writes Xft.dpi as a whole or decimal number.
        const std::string text(resources);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
            if (name != "Xft.dpi") continue;
            const double dpi = std::strtod(line.c_str() + colon + 1, nullptr);
            if (dpi >= 24.0 && dpi <= 960.0) return dpi / 96.0;
        }
    }
    if (gdkScale) {
        const long factor = std::strtol(gdkScale, nullptr, 10);
        if (factor >= 1 && factor <= 8) return static_cast<double>(factor);
    }
    return 0.0;
}

unsigned long PlatformWindowX11::toChannel(unsigned value, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1u)) ++shift;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1u) ++bits;
    const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return (scaled << shift) & mask;
}

int32_t PlatformWindowX11::getZoom() const {
    const int32_t zoom = binding ? binding->getZoom() : 0;
    return Zoom::isLevel(zoom) ? zoom : Zoom::kDefault;
}

double PlatformWindowX11::desktopScale(void*) {
    // A connection of our own: the window may not exist yet (hosts ask for the size first).
    Display* connection = display ? display : XOpenDisplay(nullptr);
    const char* resources = connection ? XResourceManagerString(connection) : nullptr;
    const double scale = scaleFrom(resources, std::getenv("GDK_SCALE"));
    if (connection && connection != display) XCloseDisplay(connection);
    return scale;
}

void PlatformWindowX11::close() {
    if (!display) return;
    if (pumpDepth > 0) {
        // Asked from inside our own event handling: the pump still reads from the connection,
        // so the window goes now and the connection when the pump ends.
        closeRequested = true;
        releaseWindow();
        return;
    }
    destroyNativeWindow();
}

void PlatformWindowX11::releaseWindow() {
    auto& windows = openWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    if (display) {
        ErrorTrapX11 trap(display);
        if (gc) XFreeGC(display, gc);
        // Gone already when the host destroyed its parent first.
        if (window && !windowDestroyed) XDestroyWindow(display, window);
    }
    gc = nullptr;
    window = 0;
    windowDestroyed = false;
    hasInvalid = false;
    leftHeld = rightHeld = false;
    staleButtonCheck = false;
}

void PlatformWindowX11::destroyNativeWindow() {
    releaseWindow();
    if (display) XCloseDisplay(display);
    display = nullptr;
    closeRequested = false;
    binding = nullptr;
}

void* PlatformWindowX11::handle() const {
    return window ? reinterpret_cast<void*>(static_cast<uintptr_t>(window)) : nullptr;
}

void PlatformWindowX11::invalidate(const Rect& area) {
    if (!window) return;
    const Rect clipped = area.intersection(Rect(0, 0, width, height));
    if (clipped.isEmpty()) return;
    invalid = hasInvalid ? invalid.unionWith(clipped) : clipped;
    hasInvalid = true;
}

void PlatformWindowX11::blit(void*, Surface& tile) {
    const Rect r = tile.getRect();
    uint8_t* pixels = tile.getPixels();
    if (!window || !pixels || r.isEmpty()) return;
    XImage* image = nullptr;
    if (directPixels) {
        // The tile's bytes are blue, green, red, alpha: 32-bit words 0xAARRGGBB in LSB order.
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, reinterpret_cast<char*>(pixels),
                             static_cast<unsigned>(r.width), static_cast<unsigned>(r.height), 32, tile.getStride());
        if (!image) return;
        image->byte_order = LSBFirst;
        XInitImage(image);
        XPutImage(display, window, gc, image, 0, 0, r.x, r.y, static_cast<unsigned>(r.width),
                  static_cast<unsigned>(r.height));
        image->data = nullptr;  // the tile's memory, not Xlib's to free
        XDestroyImage(image);
        return;
    }
    // Any other visual: convert pixel by pixel into an image of the window's own format.
    image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(r.width), static_cast<unsigned>(r.height), 32, 0);
    if (!image) return;
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * r.height));
    if (!image->data) {
        XDestroyImage(image);
        return;
    }
    for (int32_t row = 0; row < r.height; ++row) {
        const uint8_t* p = pixels + row * tile.getStride();
        for (int32_t col = 0; col < r.width; ++col, p += 4) {
            const unsigned long value = toChannel(p[2], visual->red_mask) | toChannel(p[1], visual->green_mask) |
                                        toChannel(p[0], visual->blue_mask);
            XPutPixel(image, col, row, value);
        }
    }
    XPutImage(display, window, gc, image, 0, 0, r.x, r.y, static_cast<unsigned>(r.width),
              static_cast<unsigned>(r.height));
    XDestroyImage(image);
}

// X11 gives windows no timer, so the host's idle call (tens of times a second on its GUI thread)
// stands in for the 50 ms window timer: events first, then the tick, then one repaint.
void PlatformWindowX11::idle() {
    if (!display) return;
    Display* connection = display;
    ++pumpDepth;
    {
        ErrorTrapX11 trap(connection);
        while (window && !closeRequested && XPending(connection)) {
            XEvent event;
            XNextEvent(connection, &event);
            dispatch(event);
            if (staleButtonCheck && window) releaseStaleButtons();
        }
        if (window && !closeRequested) {
            runTimerIfDue();
            paintInvalid();
        }
        XFlush(connection);
    }
    --pumpDepth;
    // The parent went away with our window, or the editor was closed from inside a handler.
    if (pumpDepth == 0 && (closeRequested || windowDestroyed)) destroyNativeWindow();
}

void PlatformWindowX11::runTimerIfDue() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTick < kTimerPeriod) return;
    lastTick = now;
    binding->handleTimer();
}

void PlatformWindowX11::paintInvalid() {
    if (!hasInvalid || !window) return;
    hasInvalid = false;
    binding->handlePaint(this, invalid);
}

void PlatformWindowX11::dispatch(XEvent& event) {
    if (event.xany.window != window) return;  // popup menus run their own loop
    switch (event.type) {
        case Expose:
            invalidate(Rect(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height));
            break;
        case MotionNotify: {
            // Only the latest position matters; a drag must not lag behind a burst of moves.
            while (XCheckTypedWindowEvent(display, window, MotionNotify, &event)) {}
            binding->handleMouseMove(event.xmotion.x, event.xmotion.y, modifiersOf(event.xmotion.state));
            break;
        }
        case ButtonPress: {
            const XButtonEvent& b = event.xbutton;
            const uint8_t mods = modifiersOf(b.state);
            switch (b.button) {
                case Button1:
                    // The host keeps the keyboard otherwise; a click on the editor takes it.
                    XSetInputFocus(display, window, RevertToParent, b.time);
                    leftHeld = true;
                    binding->handleLeftDown(b.x, b.y, mods);
                    break;
                case Button3:
                    XSetInputFocus(display, window, RevertToParent, b.time);
                    rightHeld = true;
                    binding->handleRightDown(b.x, b.y, mods);
                    break;
                case Button4: binding->handleWheel(120, mods); break;   // one notch away from the user
                case Button5: binding->handleWheel(-120, mods); break;  // one notch towards
                default: break;                                         // middle and horizontal buttons are not used
            }
            break;
        }
        case ButtonRelease: {
            const XButtonEvent& b = event.xbutton;
            if (b.button == Button1) {
                leftHeld = false;
                binding->handleLeftUp(b.x, b.y, modifiersOf(b.state));
            } else if (b.button == Button3) {
                rightHeld = false;
                binding->handleRightUp(b.x, b.y, modifiersOf(b.state));
            }
            break;
        }
        case KeyPress:
        case KeyRelease: {
            const int32_t key = virtualKeyForKeysym(XLookupKeysym(&event.xkey, 0));
            if (key == 0) break;
            if (event.type == KeyPress) binding->handleKeyDown(key, modifiersOf(event.xkey.state));
            else binding->handleKeyUp(key, modifiersOf(event.xkey.state));
            break;
        }
        case FocusIn:
            if (realFocusChange(event.xfocus)) binding->handleFocusGained();
            break;
        case FocusOut:
            if (realFocusChange(event.xfocus)) binding->handleFocusLost();
            break;
        case LeaveNotify: {
            // The last move inside may have been over a control: the view tree hears where the
            // pointer went, so hover hints come down. While a button is held the window keeps
            // getting moves anyway.
            const XCrossingEvent& c = event.xcrossing;
            if (c.detail != NotifyInferior && !leftHeld && !rightHeld)
                binding->handleMouseMove(c.x, c.y, modifiersOf(c.state));
            break;
        }
        case DestroyNotify:
            if (event.xdestroywindow.window == window) windowDestroyed = true;
            break;
        default: break;
    }
}

void PlatformWindowX11::handleModalEvent(XEvent& event) {
    if (event.xany.window != window) return;
    if (event.type == Expose)
        invalidate(Rect(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height));
    else if (event.type == DestroyNotify) windowDestroyed = true;
}

void PlatformWindowX11::serviceModal() {
    if (!window || windowDestroyed) return;
    runTimerIfDue();
    paintInvalid();
    XFlush(display);
}

void PlatformWindowX11::releaseStaleButtons() {
    staleButtonCheck = false;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask)) return;
    if (leftHeld && !(mask & Button1Mask)) {
        leftHeld = false;
        binding->handleLeftUp(x, y, modifiersOf(mask));
    }
    if (rightHeld && !(mask & Button3Mask)) {
        rightHeld = false;
        binding->handleRightUp(x, y, modifiersOf(mask));
    }
}
