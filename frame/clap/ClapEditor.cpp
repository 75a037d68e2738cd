// frame/clap/ClapEditor.cpp
#include "frame/clap/ClapEditor.h"

#include <cstring>

#include "frame/Instrument.h"

namespace {

#if defined(_WIN32)
constexpr const char* kNativeApi = clap::kWindowApiWin32;
// The window runs its own timer; the host's only adds idle calls.
constexpr bool kNeedsHostTimer = false;
#else
constexpr const char* kNativeApi = clap::kWindowApiX11;
// X11 windows have no timers of their own: the window's events are read, and the panel follows
// outside changes, only when the host's timer calls in.
constexpr bool kNeedsHostTimer = true;
#endif

}  // namespace

const char* ClapEditor::nativeApi() {
    return kNativeApi;
}

ClapEditor::ClapEditor(Instrument& instrument, const clap::Host* host, const clap::HostTimerSupport* timers,
                       const clap::HostGui* hostGui, std::uint32_t timerPeriodMs)
    : instrument(instrument),
      host(host),
      timers(timers),
      hostGui(hostGui),
      timerPeriodMs(timerPeriodMs) {}

ClapEditor::~ClapEditor() {
    destroy();
}

bool ClapEditor::isApiSupported(const char* api, bool isFloating) const {
    // Embedded only: the editor is a child of the host's window.
    if (!api || isFloating || std::strcmp(api, kNativeApi) != 0) return false;
    if (kNeedsHostTimer && !timers) return false;
    return instrument.hasEditor();
}

bool ClapEditor::create(const char* api, bool isFloating) {
    if (created) return false;
    if (!isApiSupported(api, isFloating)) return false;
    if (timers && !timers->registerTimer(host, timerPeriodMs, &timer)) {
        timer = clap::kInvalidId;
        if (kNeedsHostTimer) return false;
    }
    created = true;
    return true;
}

void ClapEditor::destroy() {
    if (!created) return;
    hide();
    if (timer != clap::kInvalidId && timers) timers->unregisterTimer(host, timer);
    timer = clap::kInvalidId;
    parent = nullptr;
    created = false;
}

bool ClapEditor::setScale(double scale) {
    if (!(scale > 0.0)) return false;  // NaN too
    return instrument.setEditorScale(scale);
}

bool ClapEditor::getSize(std::uint32_t& width, std::uint32_t& height) const {
    std::int32_t w = 0, h = 0;
    if (!instrument.getEditorSize(w, h) || w <= 0 || h <= 0) return false;
    width = static_cast<std::uint32_t>(w);
    height = static_cast<std::uint32_t>(h);
    return true;
}

bool ClapEditor::setSize(std::uint32_t width, std::uint32_t height) const {
    std::uint32_t w = 0, h = 0;
    return getSize(w, h) && w == width && h == height;
}

bool ClapEditor::setParent(const clap::Window* window) {
    if (!created || !window || !window->api || std::strcmp(window->api, kNativeApi) != 0) return false;
#if defined(_WIN32)
    void* handle = window->win32;
#else
    void* handle = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window->x11));
#endif
    if (!handle) return false;
    if (open) hide();
    parent = handle;
    // Hosts that never call show still expect the editor once it has a parent.
    return openInParent();
}

bool ClapEditor::openInParent() {
    if (open) return true;
    if (!parent) return false;
    open = instrument.openEditor(parent);
    return open;
}

bool ClapEditor::show() {
    return created && openInParent();
}

bool ClapEditor::hide() {
    if (!open) return created;
    instrument.closeEditor();
    open = false;
    return true;
}

void ClapEditor::onTimer(clap::Id id) {
    if (open && id == timer) instrument.editorIdle();
}

bool ClapEditor::requestResize(std::int32_t width, std::int32_t height) {
    if (!hostGui || width <= 0 || height <= 0) return false;
    return hostGui->requestResize(host, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}
