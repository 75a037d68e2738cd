// frame/clap/ClapEditor.h: the instrument's editor as the CLAP gui extension drives it: embedded
// in the host's window (X11 on Linux, Win32 on Windows), fixed size, kept alive by the host's
// timer where it offers one. Main thread only.
#pragma once

#include <cstdint>

#include "frame/clap/ClapAbi.h"

class Instrument;

class ClapEditor {
public:
    // The window system this build embeds into: "x11" or "win32".
    static const char* nativeApi();

    // host's timer-support and gui may be null (not offered).
    ClapEditor(Instrument& instrument, const clap::Host* host, const clap::HostTimerSupport* timers,
               const clap::HostGui* hostGui, std::uint32_t timerPeriodMs);
    ~ClapEditor();
    ClapEditor(const ClapEditor&) = delete;
    ClapEditor& operator=(const ClapEditor&) = delete;

    bool isApiSupported(const char* api, bool isFloating) const;
    bool create(const char* api, bool isFloating);
    void destroy();
    bool setScale(double scale);
    bool getSize(std::uint32_t& width, std::uint32_t& height) const;
    // The fixed size: true only for exactly that size.
    bool setSize(std::uint32_t width, std::uint32_t height) const;
    bool setParent(const clap::Window* window);
    bool show();
    bool hide();
    void onTimer(clap::Id timer);
    bool requestResize(std::int32_t width, std::int32_t height);

private:
    bool openInParent();

    Instrument& instrument;
    const clap::Host* host;
    const clap::HostTimerSupport* timers;
    const clap::HostGui* hostGui;
    std::uint32_t timerPeriodMs;
    clap::Id timer = clap::kInvalidId;
    bool created = false;
    bool open = false;
    void* parent = nullptr;  // X11 Window id or HWND
};
