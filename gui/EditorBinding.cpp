// gui/EditorBinding.cpp: the editor protocol and the translation of window input into the view
// tree's event records; the window system itself is behind PlatformWindow.
#include "gui/EditorBinding.h"

#include "gui/RootFrame.h"
#include "gui/platform/PlatformWindow.h"

namespace {
// Hosts keep the pointer getRect hands out, so it points at storage that outlives every
// binding; the first binding asked fills it (all bindings of this plug-in have one size).
EditorRect editorRect{};
bool editorRectSet = false;

// MouseEvent keeps Shift, Control and Alt three bits above where KeyEvent keeps them.
constexpr int kMouseModifierShift = 3;
static_assert((KeyEvent::kShift << kMouseModifierShift) == MouseEvent::kShift, "modifier bits");
static_assert((KeyEvent::kControl << kMouseModifierShift) == MouseEvent::kControl, "modifier bits");
static_assert((KeyEvent::kAlt << kMouseModifierShift) == MouseEvent::kAlt, "modifier bits");
constexpr uint8_t kModifierMask = KeyEvent::kShift | KeyEvent::kControl | KeyEvent::kAlt;
}  // namespace

EditorBinding::EditorBinding(int32_t width_, int32_t height_, PlatformWindow* platform_)
    : platform(platform_), width(width_), height(height_) {}

EditorBinding::~EditorBinding() {
    // The window goes before the view tree (HostWindow's part), so no message reaches a frame
    // being taken apart.
    close();
    platform.reset();
}

bool EditorBinding::getRect(EditorRect** rect) {
    if (!editorRectSet) {
        editorRect.top = static_cast<int16_t>(y);
        editorRect.left = static_cast<int16_t>(x);
        editorRect.bottom = static_cast<int16_t>(y + height);
        editorRect.right = static_cast<int16_t>(x + width);
        editorRectSet = true;
    }
    if (rect) *rect = &editorRect;
    return true;
}

bool EditorBinding::open(void* parent) {
    if (!platform) return false;
    // Some hosts open again without closing: the old window goes first.
    if (platform->handle()) close();
    leftDown = middleDown = rightDown = false;
    return platform->open(*this, parent, Rect(x, y, width, height));
}

void EditorBinding::close() {
    if (!platform || !platform->handle()) return;
    platform->close();
    leftDown = middleDown = rightDown = false;
}

void EditorBinding::idle() {
    if (platform) platform->idle();
}

void EditorBinding::postUpdate() { invalidate(Rect(0, 0, width, height)); }

void EditorBinding::invalidate(const Rect& area) {
    if (platform && platform->handle()) platform->invalidate(area);
}

void* EditorBinding::nativeWindow() { return platform ? platform->handle() : nullptr; }

void EditorBinding::blit(void* nativeContext, Surface& tile) {
    if (platform && platform->handle()) platform->blit(nativeContext, tile);
}

void EditorBinding::setIdleCallback(IdleCallback callback, void* context) {
    idleCallback = callback;
    idleContext = context;
}

void EditorBinding::handlePaint(void* nativeContext, const Rect& area) {
    rootFrame().paint(nativeContext, area);
}

void EditorBinding::handleTimer() {
    if (idleCallback) idleCallback(idleContext);
    rootFrame().tick();
}

uint8_t EditorBinding::heldButtons() const {
    return static_cast<uint8_t>((leftDown ? MouseEvent::kLeft : 0) | (middleDown ? MouseEvent::kMiddle : 0) |
                                (rightDown ? MouseEvent::kRight : 0));
}

MouseEvent EditorBinding::makeMouseEvent(int32_t x_, int32_t y_, uint8_t buttons, uint8_t modifiers) const {
    MouseEvent event;
    event.x = x_;
    event.y = y_;
    event.flags = static_cast<uint8_t>(buttons | ((modifiers & kModifierMask) << kMouseModifierShift));
    return event;
}

void EditorBinding::handleMouseMove(int32_t x_, int32_t y_, uint8_t modifiers) {
    rootFrame().mouseMove(makeMouseEvent(x_, y_, heldButtons(), modifiers));
}

// A press of one button ends a press of another first: views see at most one button held.
void EditorBinding::handleLeftDown(int32_t x_, int32_t y_, uint8_t modifiers) {
    if (middleDown) handleMiddleUp(x_, y_, modifiers);
    if (rightDown) handleRightUp(x_, y_, modifiers);
    platform->captureMouse();
    leftDown = true;
    rootFrame().leftDown(makeMouseEvent(x_, y_, MouseEvent::kLeft, modifiers));
}

void EditorBinding::handleLeftUp(int32_t x_, int32_t y_, uint8_t modifiers) {
    rootFrame().leftUp(makeMouseEvent(x_, y_, 0, modifiers));
    platform->releaseMouse();
    leftDown = false;
}

void EditorBinding::handleRightDown(int32_t x_, int32_t y_, uint8_t modifiers) {
    if (leftDown) handleLeftUp(x_, y_, modifiers);
    if (middleDown) handleMiddleUp(x_, y_, modifiers);
    platform->captureMouse();
    rightDown = true;
    rootFrame().rightDown(makeMouseEvent(x_, y_, MouseEvent::kRight, modifiers));
}

void EditorBinding::handleRightUp(int32_t x_, int32_t y_, uint8_t modifiers) {
    rootFrame().rightUp(makeMouseEvent(x_, y_, 0, modifiers));
    platform->releaseMouse();
    rightDown = false;
}

void EditorBinding::handleCaptureLost(int32_t x_, int32_t y_, uint8_t modifiers) {
    if (leftDown) {
        leftDown = false;
        rootFrame().leftUp(makeMouseEvent(x_, y_, 0, modifiers));
    }
    if (rightDown) {
        rightDown = false;
        rootFrame().rightUp(makeMouseEvent(x_, y_, 0, modifiers));
    }
}

// Unreachable while middleDown is never set; kept so the button rules stay symmetrical.
void EditorBinding::handleMiddleUp(int32_t x_, int32_t y_, uint8_t modifiers) {
    rootFrame().middleUp(makeMouseEvent(x_, y_, 0, modifiers));
    platform->releaseMouse();
    middleDown = false;
}

bool EditorBinding::handleKeyDown(int32_t keyCode, uint8_t modifiers) {
    KeyEvent event;
    event.modifiers = static_cast<uint8_t>(modifiers & kModifierMask);
    event.keyCode = keyCode;
    rootFrame().keyDown(event);
    return event.handled;
}

bool EditorBinding::handleKeyUp(int32_t keyCode, uint8_t modifiers) {
    KeyEvent event;
    event.modifiers = static_cast<uint8_t>(modifiers & kModifierMask);
    event.keyCode = keyCode;
    rootFrame().keyUp(event);
    return event.handled;
}

bool EditorBinding::handleWheel(int32_t delta, uint8_t modifiers) {
    WheelEvent event;
    event.modifiers = static_cast<uint8_t>(modifiers & kModifierMask);
    event.delta = delta;
    event.deltaPerNotch = 120;
    rootFrame().wheel(event);
    return event.handled;
}

void EditorBinding::handleFocusGained() { rootFrame().focusGained(); }

void EditorBinding::handleFocusLost() { rootFrame().focusLost(); }
