// gui/EditorBinding.cpp: the editor protocol and the translation of window input into the view
// tree's event records; the window system itself is behind PlatformWindow.
#include "gui/EditorBinding.h"

#include "gui/RootFrame.h"
#include "gui/Zoom.h"
#include "gui/platform/PlatformWindow.h"

namespace {
// Hosts keep the pointer getRect hands out, so it points at storage that outlives every
// binding: one rectangle per zoom level (all bindings of this plug-in share a size per level).
EditorRect editorRects[Zoom::kLevelCount]{};

// MouseEvent keeps Shift, Control and Alt three bits above where KeyEvent keeps them.
constexpr int kMouseModifierShift = 3;
// If the bit layouts of the two event records drift apart, the build fails here rather than
// makeMouseEvent mislabelling modifiers.
static_assert((KeyEvent::kShift << kMouseModifierShift) == MouseEvent::kShift, "modifier bits");
static_assert((KeyEvent::kControl << kMouseModifierShift) == MouseEvent::kControl, "modifier bits");
static_assert((KeyEvent::kAlt << kMouseModifierShift) == MouseEvent::kAlt, "modifier bits");
// Only Shift, Control and Alt survive this mask, so no other bit a platform passes is carried into
// the mouse or key records.
constexpr uint8_t kModifierMask = KeyEvent::kShift | KeyEvent::kControl | KeyEvent::kAlt;
}  // namespace

// Width and height start at the base size and change only in applyZoom, which always scales from
// the base, so repeated zooms never compound rounding.
EditorBinding::EditorBinding(int32_t width_, int32_t height_, PlatformWindow* platform_)
    : platform(platform_),
      width(width_),
      height(height_),
      baseWidth(width_),
      baseHeight(height_) {}

EditorBinding::DispatchScope::~DispatchScope() {
    // Only the outermost scope applies the pending zoom, after every handler has returned.
    // pendingZoom is cleared first so the level is applied once; with the depth back at 0, a
    // setZoom made during applyZoom takes effect at once.
    if (--binding.dispatchDepth == 0 && binding.pendingZoom != 0) {
        const int32_t level = binding.pendingZoom;
        binding.pendingZoom = 0;
        binding.applyZoom(level);
    }
}

int32_t EditorBinding::desktopZoom() {
    // With no platform the scale is 0, which the next line turns into Zoom::kDefault, as it does
    // any non-positive or NaN answer.
    const double scale = platform ? platform->desktopScale(parentWindow) : 0.0;
    return scale > 0.0 ? Zoom::levelFor(scale) : Zoom::kDefault;
}

void EditorBinding::settleZoom() {
    // Only the first call chooses a level. fromDesktop is set after setZoom because setZoom clears
    // it.
    if (zoom != 0) return;
    setZoom(desktopZoom());
    fromDesktop = true;
}

void EditorBinding::handleDesktopScaleChanged(double scale) {
    // The desktop is followed only while the level came from it and no host scale has arrived; a
    // user's setZoom clears fromDesktop and ends the following.
    if (!fromDesktop || hostScaled || !(scale > 0.0)) return;
    setZoom(Zoom::levelFor(scale));
    fromDesktop = true;
}

void EditorBinding::setZoomCallback(ZoomCallback callback, void* context) {
    zoomCallback = callback;
    zoomContext = context;
}

bool EditorBinding::setContentScale(double factor) {
    if (!(factor > 0.0 && factor <= 8.0)) return false;  // NaN and nonsense change nothing
    const int32_t level = Zoom::levelFor(factor);
    // hostScaled is set before the change, so from now on handleDesktopScaleChanged ignores the
    // desktop.
    hostScaled = true;
    setZoom(level);
    return true;
}

void EditorBinding::setZoom(int32_t level) {
    if (!Zoom::isLevel(level)) return;
    // Cleared even when the change is deferred, so a desktop-scale change arriving meanwhile
    // cannot override this choice.
    fromDesktop = false;
    // Inside a dispatch the change waits; a later setZoom in the same dispatch replaces an earlier
    // one, so only the last level is applied.
    if (dispatchDepth > 0) {
        pendingZoom = level;
        return;
    }
    applyZoom(level);
}

void EditorBinding::applyZoom(int32_t level) {
    // The same level changes nothing: no callback, resize or repaint.
    if (level == zoom) return;
    zoom = level;
    width = Zoom::scale(baseWidth, level);
    height = Zoom::scale(baseHeight, level);
    if (zoomCallback) zoomCallback(zoomContext, level);
    if (platform && platform->handle()) platform->resize(width, height);
    if (editorHost) editorHost->requestEditorResize(width, height);
    postUpdate();
}

EditorBinding::~EditorBinding() {
    // The window goes before the view tree (HostWindow's part), so no message reaches a frame
    // being taken apart.
    close();
    platform.reset();
}

bool EditorBinding::getRect(EditorRect** rect) {
    settleZoom();
    // A zoom with no level index uses the first rectangle. The shared rectangle is rewritten on
    // every call, and the coordinates are narrowed to 16 bits as EditorRect stores them.
    EditorRect& r = editorRects[Zoom::levelIndex(zoom) >= 0 ? Zoom::levelIndex(zoom) : 0];
    r.top = static_cast<int16_t>(y);
    r.left = static_cast<int16_t>(x);
    r.bottom = static_cast<int16_t>(y + height);
    r.right = static_cast<int16_t>(x + width);
    // A null rect still settles the zoom and fills the stored rectangle.
    if (rect) *rect = &r;
    return true;
}

bool EditorBinding::open(void* parent) {
    if (!platform) return false;
    // Some hosts open again without closing: the old window goes first.
    if (platform->handle()) close();
    // Stored before settleZoom, since desktopZoom asks the platform for this window's scale.
    parentWindow = parent;
    settleZoom();
    // Cleared so a press left over from an earlier window is not reported as held in the new one.
    leftDown = middleDown = rightDown = false;
    return platform->open(*this, parent, Rect(x, y, width, height));
}

void EditorBinding::close() {
    if (!platform || !platform->handle()) return;
    platform->close();
    // The flags are cleared without telling the views, so no release event follows a close.
    leftDown = middleDown = rightDown = false;
}

void EditorBinding::idle() {
    if (platform) platform->idle();
}

void EditorBinding::postUpdate() {
    invalidate(Rect(0, 0, width, height));
}

void EditorBinding::invalidate(const Rect& area) {
    if (platform && platform->handle()) platform->invalidate(area);
}

void* EditorBinding::nativeWindow() {
    return platform ? platform->handle() : nullptr;
}

void EditorBinding::blit(void* nativeContext, Surface& tile) {
    if (platform && platform->handle()) platform->blit(nativeContext, tile);
}

void EditorBinding::setIdleCallback(IdleCallback callback, void* context) {
    idleCallback = callback;
    idleContext = context;
}

void EditorBinding::handlePaint(void* nativeContext, const Rect& area) {
    // Painting counts as a dispatch, so a zoom asked for while painting waits until the paint has
    // finished.
    DispatchScope scope(*this);
    rootFrame().paint(nativeContext, area);
}

void EditorBinding::handleTimer() {
    DispatchScope scope(*this);
    // The idle callback runs before the tree's tick, so the views tick on what it has just done.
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
    // Example: modifiers KeyEvent::kShift with buttons MouseEvent::kLeft gives flags
    // MouseEvent::kLeft | MouseEvent::kShift.
    event.flags = static_cast<uint8_t>(buttons | ((modifiers & kModifierMask) << kMouseModifierShift));
    return event;
}

void EditorBinding::handleMouseMove(int32_t x_, int32_t y_, uint8_t modifiers) {
    DispatchScope scope(*this);
    // Moves carry every held button, while a press carries only its own button and a release
    // carries none.
    rootFrame().mouseMove(makeMouseEvent(x_, y_, heldButtons(), modifiers));
}

// A press of one button ends a press of another first: views see at most one button held.
void EditorBinding::handleLeftDown(int32_t x_, int32_t y_, uint8_t modifiers) {
    DispatchScope scope(*this);
    // The release of the other button reaches the views before this press does.
    if (middleDown) handleMiddleUp(x_, y_, modifiers);
    if (rightDown) handleRightUp(x_, y_, modifiers);
    // The mouse is captured so the release still comes here when the pointer leaves the window.
    platform->captureMouse();
    leftDown = true;
    rootFrame().leftDown(makeMouseEvent(x_, y_, MouseEvent::kLeft, modifiers));
}

void EditorBinding::handleLeftUp(int32_t x_, int32_t y_, uint8_t modifiers) {
    DispatchScope scope(*this);
    // The views hear the release before the capture is released and the flag cleared.
    rootFrame().leftUp(makeMouseEvent(x_, y_, 0, modifiers));
    platform->releaseMouse();
    leftDown = false;
}

void EditorBinding::handleRightDown(int32_t x_, int32_t y_, uint8_t modifiers) {
    DispatchScope scope(*this);
    // The nested handleLeftUp opens its own scope, so the depth stays above 0 and no zoom is
    // applied between the release and this press.
    if (leftDown) handleLeftUp(x_, y_, modifiers);
    if (middleDown) handleMiddleUp(x_, y_, modifiers);
    platform->captureMouse();
    rightDown = true;
    rootFrame().rightDown(makeMouseEvent(x_, y_, MouseEvent::kRight, modifiers));
}

void EditorBinding::handleRightUp(int32_t x_, int32_t y_, uint8_t modifiers) {
    DispatchScope scope(*this);
    rootFrame().rightUp(makeMouseEvent(x_, y_, 0, modifiers));
    platform->releaseMouse();
    rightDown = false;
}

void EditorBinding::handleCaptureLost(int32_t x_, int32_t y_, uint8_t modifiers) {
    DispatchScope scope(*this);
    // Each flag is cleared before the views are told, and releaseMouse is not called.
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
    // It has no scope of its own; its only callers already hold one.
    rootFrame().middleUp(makeMouseEvent(x_, y_, 0, modifiers));
    platform->releaseMouse();
    middleDown = false;
}

bool EditorBinding::handleKeyDown(int32_t keyCode, uint8_t modifiers) {
    DispatchScope scope(*this);
    KeyEvent event;
    event.modifiers = static_cast<uint8_t>(modifiers & kModifierMask);
    event.keyCode = keyCode;
    rootFrame().keyDown(event);
    // The views mark the event handled; the platform learns from this result whether the key was
    // used.
    return event.handled;
}

bool EditorBinding::handleKeyUp(int32_t keyCode, uint8_t modifiers) {
    DispatchScope scope(*this);
    KeyEvent event;
    event.modifiers = static_cast<uint8_t>(modifiers & kModifierMask);
    event.keyCode = keyCode;
    rootFrame().keyUp(event);
    return event.handled;
}

bool EditorBinding::handleWheel(int32_t delta, uint8_t modifiers) {
    DispatchScope scope(*this);
    WheelEvent event;
    event.modifiers = static_cast<uint8_t>(modifiers & kModifierMask);
    event.delta = delta;
    // This matches the header's delta units: a delta of 240 is two notches.
    event.deltaPerNotch = 120;
    rootFrame().wheel(event);
    return event.handled;
}

void EditorBinding::handleFocusGained() {
    // Focus changes are not counted as dispatches, so a setZoom reached from here is applied at
    // once.
    rootFrame().focusGained();
}

void EditorBinding::handleFocusLost() {
    rootFrame().focusLost();
}
