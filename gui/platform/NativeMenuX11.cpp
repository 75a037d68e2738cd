// gui/platform/NativeMenuX11.cpp: item storage and the modal tracking loop of the X11 popup menu.
#include "gui/platform/NativeMenuX11.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/CountedRef.h"
#include "gui/Bitmap.h"
#include "gui/BitmapFont.h"
#include "gui/Colour.h"
#include "gui/Drawing.h"
#include "gui/SharedArtwork.h"
#include "gui/Zoom.h"
#include "gui/platform/ErrorTrapX11.h"
#include "gui/platform/PlatformWindowX11.h"

namespace {
// Lengths at 100 %; the menu takes them to the editor's zoom level like the panel's own.
constexpr int kCheckColumn = 22;  // left margin holding the check mark
constexpr int kArrowColumn = 20;  // right margin holding a submenu's arrow
constexpr int kSeparatorHeight = 7;
constexpr int kMinimumWidth = 80;
constexpr int kItemPadding = 6;    // added to the text's line height
constexpr int kDragThreshold = 4;  // pixels the pointer moves before a release chooses
constexpr int kPollMs = 10;        // how often the editor's timer gets its chance
// The archive's face for menu text: the readouts' face, which it holds rendered for every zoom level.
const char kMenuFont[] = "arial11";

// The text of the items: the panel's own face at the editor's zoom level, so that the menu grows
// with the panel; the core X font where the archive has no face or the screen's visual is not
// a true-colour one (the face's anti-aliased pixels need colours of their own).
struct MenuText {
    XFontStruct* core = nullptr;
    CountedRef<BitmapFont> face;
    Visual* visual = nullptr;
    int depth = 0;
};

// One open level of the menu on screen.
struct Pane {
    const NativeMenuX11* menu;
    ::Window window;
    int x, y, width, height;  // root coordinates
    int hover;                // item index under the pointer, or -1
};

// The state of one track call: the display, the drawing resources and the open panes.
class Tracker {
public:
    Tracker(PlatformWindowX11& editor_, const MenuText& font_, int32_t zoom_)
        : editor(editor_),
          display(editor_.getDisplay()),
          font(font_),
          zoom(zoom_) {
        const int screen = DefaultScreen(display);
        root = RootWindow(display, screen);
        screenWidth = DisplayWidth(display, screen);
        screenHeight = DisplayHeight(display, screen);
        background = colour(kBackground);
        text = colour(kText);
        highlight = colour(kHighlight);
        highlightText = colour(kHighlightText);
        rule = colour(kRule);
        const int lineHeight = font.face ? font.face->lineHeight() : font.core->ascent + font.core->descent;
        itemHeight = lineHeight + scaled(kItemPadding);
    }

    ~Tracker() {
        closePanesFrom(0);
        if (gc) XFreeGC(display, gc);
        XFreeColors(display, DefaultColormap(display, DefaultScreen(display)), allocated.data(),
                    static_cast<int>(allocated.size()), 0);
    }

    int32_t run(const NativeMenuX11& menu, int rootX, int rootY) {
        if (!openPane(menu, rootX, rootY)) return 0;
        gc = XCreateGC(display, panes[0].window, 0, nullptr);
        if (font.core) XSetFont(display, gc, font.core->fid);
        const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        // Every pointer event to the menu as well (positions are taken from the root
        // coordinates): with owner events, a click outside on the editor's own window would be
        // reported to that window and the menu would stay open.
        if (XGrabPointer(display, panes[0].window, False, mask, GrabModeAsync, GrabModeAsync, None, None,
                         CurrentTime) != GrabSuccess)
            return 0;
        // Every key to the menu too: reported normally, keys would go to the focus window, which
        // is the editor after the click that opened the menu, and be lost there.
        XGrabKeyboard(display, panes[0].window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        startX = rootX;
        startY = rootY;
        const int32_t chosen = loop();
        XUngrabKeyboard(display, CurrentTime);
        XUngrabPointer(display, CurrentTime);
        return chosen;
    }

private:
    static constexpr Colour kBackground{0xEE, 0xEE, 0xEE};
    static constexpr Colour kText{0x10, 0x10, 0x10};
    static constexpr Colour kHighlight{0x33, 0x66, 0xCC};
    static constexpr Colour kHighlightText{0xFF, 0xFF, 0xFF};
    static constexpr Colour kRule{0x99, 0x99, 0x99};

    unsigned long colour(const Colour& wanted) {
        const int r = wanted.red, g = wanted.green, b = wanted.blue;
        XColor c{};
        c.red = static_cast<unsigned short>(r * 257);
        c.green = static_cast<unsigned short>(g * 257);
        c.blue = static_cast<unsigned short>(b * 257);
        if (!XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &c))
            return (r + g + b) > 384 ? WhitePixel(display, DefaultScreen(display))
                                     : BlackPixel(display, DefaultScreen(display));
        allocated.push_back(c.pixel);
        return c.pixel;
    }

    // A 100 % length at the editor's zoom level.
    int scaled(int length) const { return Zoom::scale(length, zoom); }

    int heightOf(const NativeMenuX11::Item& item) const {
        return item.isSeparator() ? scaled(kSeparatorHeight) : itemHeight;
    }

    int textWidth(const std::string& title) const {
        if (font.face) return font.face->lineWidth(title);
        return XTextWidth(font.core, title.c_str(), static_cast<int>(title.size()));
    }

    // One item's title with its line's top at y; lit: on the highlight.
    void drawTitle(::Window w, int x, int y, const std::string& title, bool lit) {
        if (!font.face) {
            XDrawString(display, w, gc, x, y + font.core->ascent, title.c_str(), static_cast<int>(title.size()));
            return;
        }
        const int width = textWidth(title), height = font.face->lineHeight();
        if (width <= 0 || height <= 0) return;
        // The face blends its glyphs into the item's own background, then the line goes to the
        // window in the screen's pixel format.
        Bitmap line(32, width, height);
        fillRect(line, line.getRect(), lit ? kHighlight : kBackground);
        font.face->drawText(line, title, 0, 0, lit ? kHighlightText : kText, line.getRect());
        XImage* image = XCreateImage(display, font.visual, static_cast<unsigned>(font.depth), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (!image) return;
        image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
        if (!image->data) {
            XDestroyImage(image);
            return;
        }
        for (int row = 0; row < height; ++row) {
            const uint8_t* p = line.pixels.get() + row * line.stride;
            for (int col = 0; col < width; ++col, p += 4)
                XPutPixel(image, col, row,
                          PlatformWindowX11::toChannel(p[2], font.visual->red_mask) |
                              PlatformWindowX11::toChannel(p[1], font.visual->green_mask) |
                              PlatformWindowX11::toChannel(p[0], font.visual->blue_mask));
        }
        XPutImage(display, w, gc, image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XDestroyImage(image);  // frees the data too
    }

    bool openPane(const NativeMenuX11& menu, int x, int y) {
        int width = scaled(kMinimumWidth), height = 0;
        for (const auto& item : menu.getItems()) {
            width = std::max(width, scaled(kCheckColumn) + textWidth(item.title) + scaled(kArrowColumn));
            height += heightOf(item);
        }
        height = std::max(height, itemHeight);  // an empty menu still shows as a strip
        // Keep the pane on screen: shift it left or up rather than clip it.
        x = std::max(0, std::min(x, screenWidth - width - 2));
        y = std::max(0, std::min(y, screenHeight - height - 2));
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.save_under = True;
        attributes.background_pixel = background;
        attributes.border_pixel = rule;
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
        const ::Window w =
            XCreateWindow(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 1,
                          CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
        if (!w) return false;
        XMapRaised(display, w);
        panes.push_back(Pane{&menu, w, x, y, width + 2, height + 2, -1});
        return true;
    }

    void closePanesFrom(size_t level) {
        while (panes.size() > level) {
            XDestroyWindow(display, panes.back().window);
            panes.pop_back();
        }
    }

    // The pane and item under a root position; item -1 when on a pane but not an item.
    bool hitTest(int rootX, int rootY, size_t& level, int& item) const {
        for (size_t i = panes.size(); i-- > 0;) {
            const Pane& p = panes[i];
            if (rootX < p.x || rootX >= p.x + p.width || rootY < p.y || rootY >= p.y + p.height) continue;
            level = i;
            item = -1;
            int top = p.y + 1;
            const auto& items = p.menu->getItems();
            for (size_t k = 0; k < items.size(); ++k) {
                const int h = heightOf(items[k]);
                if (rootY >= top && rootY < top + h) {
                    if (!items[k].isSeparator()) item = static_cast<int>(k);
                    break;
                }
                top += h;
            }
            return true;
        }
        return false;
    }

    int itemTop(const Pane& pane, int index) const {
        int top = pane.y;
        for (int k = 0; k < index; ++k) top += heightOf(pane.menu->getItems()[static_cast<size_t>(k)]);
        return top;
    }

    void setHover(size_t level, int item) {
        Pane& pane = panes[level];
        if (pane.hover != item) {
            pane.hover = item;
            draw(pane);
        }
        // A hovered submenu opens beside its item; anything deeper than this level closes.
        const NativeMenuX11::Item* hovered = item >= 0 ? &pane.menu->getItems()[static_cast<size_t>(item)] : nullptr;
        if (hovered && hovered->submenu) {
            if (panes.size() > level + 1 && panes[level + 1].menu == hovered->submenu) return;
            closePanesFrom(level + 1);
            openPane(*hovered->submenu, pane.x + pane.width, itemTop(pane, item));
        } else if (item >= 0) {
            closePanesFrom(level + 1);
        }
    }

    void draw(const Pane& pane) {
        int top = 0;
        const auto& items = pane.menu->getItems();
        for (size_t k = 0; k < items.size(); ++k) {
            const auto& item = items[k];
            const int h = heightOf(item);
            if (item.isSeparator()) {
                XSetForeground(display, gc, background);
                XFillRectangle(display, pane.window, gc, 0, top, static_cast<unsigned>(pane.width),
                               static_cast<unsigned>(h));
                XSetForeground(display, gc, rule);
                XSetLineAttributes(display, gc, static_cast<unsigned>(scaled(1)), LineSolid, CapButt, JoinMiter);
                XDrawLine(display, pane.window, gc, scaled(4), top + h / 2, pane.width - scaled(6), top + h / 2);
                XSetLineAttributes(display, gc, 0, LineSolid, CapButt, JoinMiter);
                top += h;
                continue;
            }
            const bool lit = static_cast<int>(k) == pane.hover;
            XSetForeground(display, gc, lit ? highlight : background);
            XFillRectangle(display, pane.window, gc, 0, top, static_cast<unsigned>(pane.width),
                           static_cast<unsigned>(h));
            XSetForeground(display, gc, lit ? highlightText : text);
            const int middle = top + h / 2;
            auto point = [&](int x, int dy) {
                return XPoint{static_cast<short>(scaled(x)), static_cast<short>(middle + scaled(dy))};
            };
            if (item.checked) {
                XSetLineAttributes(display, gc, static_cast<unsigned>(scaled(2)), LineSolid, CapRound, JoinRound);
                XPoint tick[3] = {point(6, 0), point(9, 3), point(15, -4)};
                XDrawLines(display, pane.window, gc, tick, 3, CoordModeOrigin);
                XSetLineAttributes(display, gc, 0, LineSolid, CapButt, JoinMiter);
            }
            drawTitle(pane.window, scaled(kCheckColumn), top + scaled(kItemPadding / 2), item.title, lit);
            if (item.submenu) {
                const short ax = static_cast<short>(pane.width - scaled(14));
                XPoint arrow[3] = {{ax, static_cast<short>(middle - scaled(4))},
                                   {static_cast<short>(ax + scaled(5)), static_cast<short>(middle)},
                                   {ax, static_cast<short>(middle + scaled(4))}};
                XFillPolygon(display, pane.window, gc, arrow, 3, Convex, CoordModeOrigin);
            }
            top += h;
        }
    }

    Pane* paneOf(::Window w) {
        for (Pane& p : panes)
            if (p.window == w) return &p;
        return nullptr;
    }

    // Keyboard: arrows move within the deepest pane and in and out of submenus.
    int32_t key(KeySym sym, bool& done) {
        Pane& pane = panes.back();
        const auto& items = pane.menu->getItems();
        const int count = static_cast<int>(items.size());
        auto step = [&](int direction) {
            for (int n = 0, k = pane.hover; n < count; ++n) {
                k = ((k < 0 ? (direction > 0 ? -1 : count) : k) + direction + count) % count;
                if (!items[static_cast<size_t>(k)].isSeparator()) {
                    setHover(panes.size() - 1, k);
                    return;
                }
            }
        };
        switch (sym) {
            case XK_Escape: done = true; return 0;
            case XK_Down: step(1); return 0;
            case XK_Up: step(-1); return 0;
            case XK_Left:
                if (panes.size() > 1) closePanesFrom(panes.size() - 1);
                return 0;
            case XK_Right:
            case XK_Return:
            case XK_KP_Enter:
            case XK_space: {
                if (pane.hover < 0) return 0;
                const auto& item = items[static_cast<size_t>(pane.hover)];
                if (item.submenu) {
                    if (panes.size() == 1 || panes.back().menu != item.submenu)
                        openPane(*item.submenu, pane.x + pane.width, itemTop(pane, pane.hover));
                    return 0;
                }
                if (sym == XK_Right) return 0;
                done = true;
                return item.id;
            }
            default: return 0;
        }
    }

    int32_t loop() {
        bool armed = false;  // a release chooses only after a press in the menu or a drag
        for (;;) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.xany.window == editor.getWindow()) {
                    editor.handleModalEvent(event);
                    continue;
                }
                Pane* pane = paneOf(event.xany.window);
                if (!pane) continue;
                size_t level = 0;
                int item = -1;
                switch (event.type) {
                    case Expose:
                        if (event.xexpose.count == 0) draw(*pane);
                        break;
                    case MotionNotify:
                        if (std::abs(event.xmotion.x_root - startX) > kDragThreshold ||
                            std::abs(event.xmotion.y_root - startY) > kDragThreshold)
                            armed = armed || (event.xmotion.state & (Button1Mask | Button3Mask));
                        if (hitTest(event.xmotion.x_root, event.xmotion.y_root, level, item)) setHover(level, item);
                        break;
                    case ButtonPress:
                        if (!hitTest(event.xbutton.x_root, event.xbutton.y_root, level, item)) return 0;
                        armed = true;
                        break;
                    case ButtonRelease:
                        if (!armed || !hitTest(event.xbutton.x_root, event.xbutton.y_root, level, item) || item < 0)
                            break;
                        if (!panes[level].menu->getItems()[static_cast<size_t>(item)].submenu)
                            return panes[level].menu->getItems()[static_cast<size_t>(item)].id;
                        break;
                    case KeyPress: {
                        bool done = false;
                        const int32_t id = key(XLookupKeysym(&event.xkey, 0), done);
                        if (done) return id;
                        break;
                    }
                    default: break;
                }
            }
            // Closed, or destroyed with the host's window: nobody is left to act on a choice.
            if (!editor.isUsable()) return 0;
            editor.serviceModal();
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, kPollMs);
        }
    }

    PlatformWindowX11& editor;
    Display* display;
    const MenuText& font;
    const int32_t zoom;
    ::Window root = 0;
    GC gc = nullptr;
    int screenWidth = 0, screenHeight = 0;
    int itemHeight = 0;
    int startX = 0, startY = 0;
    unsigned long background = 0, text = 0, highlight = 0, highlightText = 0, rule = 0;
    std::vector<unsigned long> allocated;
    std::vector<Pane> panes;
};

XFontStruct* loadMenuFont(Display* display) {
    for (const char* name : {"-*-helvetica-medium-r-normal--12-*-*-*-*-*-iso8859-1",
                             "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1", "fixed"}) {
        if (XFontStruct* font = XLoadQueryFont(display, name)) return font;
    }
    return nullptr;
}
}  // namespace

void NativeMenuX11::appendItem(int32_t id, const std::string& title, NativeMenu* submenu) {
    items.push_back(Item{id, title, dynamic_cast<NativeMenuX11*>(submenu), false});
}

bool NativeMenuX11::setChecked(int32_t id, bool checked) {
    for (Item& item : items) {
        if (item.id == id) {
            item.checked = checked;
            return true;
        }
    }
    for (Item& item : items)
        if (item.submenu && item.submenu->setChecked(id, checked)) return true;
    return false;
}

int32_t NativeMenuX11::track(void* window, int32_t x, int32_t y) {
    PlatformWindowX11* editor = PlatformWindowX11::find(static_cast<::Window>(reinterpret_cast<uintptr_t>(window)));
    if (!editor || items.empty()) return 0;
    Display* display = editor->getDisplay();
    int32_t chosen = 0;
    {
        ErrorTrapX11 trap(display);
        const int32_t zoom = editor->getZoom();
        MenuText font;
        const int screen = DefaultScreen(display);
        if (DefaultVisual(display, screen)->c_class == TrueColor) {
            font.face = SharedArtwork::font(kMenuFont, zoom);
            font.visual = DefaultVisual(display, screen);
            font.depth = DefaultDepth(display, screen);
        }
        if (!font.face && !(font.core = loadMenuFont(display))) return 0;
        ::Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(display, editor->getWindow(), DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        {
            Tracker tracker(*editor, font, font.face ? zoom : Zoom::kDefault);
            chosen = tracker.run(*this, rootX, rootY);
        }
        if (font.core) XFreeFont(display, font.core);
        XFlush(display);
    }
    // The menu took the release of the click that opened it.
    editor->requestStaleButtonCheck();
    return chosen;
}
