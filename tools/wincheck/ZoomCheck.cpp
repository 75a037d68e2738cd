// tools/wincheck/ZoomCheck.cpp: a DPI-aware host that never sends the content-scale call opens the
// plug-in's editor; the editor must take its size from the desktop's DPI on its own.
// Usage: zoomcheck <plug-in.dll> <WIDTHxHEIGHT> <out.ppm>
// Checks that the editor rectangle (asked before the editor opens, as hosts size their window
// first, and again after) and the editor window are WIDTH x HEIGHT, and that the editor painted;
// writes the window's pixels (program 0) to out.ppm for a comparison with the Linux panel.
// Prints one line per measurement; exit code 0 = pass, 1 = a check failed, 2 = the DLL could not be
// used, 77 = no window can be shown here (no display).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frame/vst/VstAbi.h"
#include "host/HostError.h"
#include "host/PluginHost.h"
#include "tools/wincheck/WindowCapture.h"

namespace {

const char kEditorClass[] = "xVstPcBindingWndClass";

std::string failures;

void expect(bool ok, const std::string& what) {
    if (!ok) failures += std::string(failures.empty() ? "" : ", ") + what;
}

// DPI-aware hosts declare it before they make a window; Windows then tells them (and the editor
// inside) the monitor's real DPI instead of scaling their pixels up. Looked up by name: older
// systems lack the call.
void declarePerMonitorAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const auto set = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2; fails harmlessly when the awareness is set already.
    if (set) set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
}

UINT systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

// The editor rectangle as the host reads it (effEditGetRect).
void editorRect(vst::AEffect* e, int& width, int& height) {
    vst::ERect* rect = nullptr;
    e->dispatcher(e, vst::kEffEditGetRect, 0, 0, &rect, 0.0f);
    width = rect ? rect->right - rect->left : 0;
    height = rect ? rect->bottom - rect->top : 0;
}

// Runs the message loop for a while, with the idle calls a host makes.
void pump(PluginHost& host, DWORD milliseconds) {
    const DWORD until = GetTickCount() + milliseconds;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        host.idleEditor();
        Sleep(5);
    } while (static_cast<LONG>(until - GetTickCount()) > 0);
}

LRESULT CALLBACK hostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    int wantedWidth = 0, wantedHeight = 0;
    if (argc != 4 || std::sscanf(argv[2], "%dx%d", &wantedWidth, &wantedHeight) != 2) {
        std::fprintf(stderr, "usage: zoomcheck <plug-in.dll> <WIDTHxHEIGHT> <out.ppm>\n");
        return 2;
    }
    declarePerMonitorAware();
    std::unique_ptr<PluginHost> plugin;
    try {
        plugin = std::make_unique<PluginHost>(argv[1]);
    } catch (const HostError& error) {
        std::fprintf(stderr, "zoomcheck: %s\n", error.what());
        return 2;
    }
    vst::AEffect* e = plugin->rawEffect();
    plugin->setProgram(0);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    std::printf("zoomcheck: desktop %u DPI, screen %d x %d\n", systemDpi(), screenWidth, screenHeight);

    // Hosts size their window from the rectangle before they open the editor in it.
    int width = 0, height = 0;
    editorRect(e, width, height);
    std::printf("zoomcheck: editor rectangle before opening: %d x %d\n", width, height);
    expect(width == wantedWidth && height == wantedHeight, "rectangle before opening");
    if (width <= 0 || height <= 0) {
        std::printf("zoomcheck: FAILED (%s)\n", failures.c_str());
        return 1;
    }

    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = &hostProcedure;
    hostClass.hInstance = GetModuleHandleA(nullptr);
    hostClass.lpszClassName = "QuorvelanZoomCheckHost";
    RegisterClassA(&hostClass);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, style, FALSE);
    HWND hostWindow = CreateWindowA(hostClass.lpszClassName, "zoomcheck", style, 0, 0, frame.right - frame.left,
                                    frame.bottom - frame.top, nullptr, nullptr, hostClass.hInstance, nullptr);
    if (!hostWindow) {
        std::printf("zoomcheck: skipped: no window can be shown here\n");
        return 77;
    }
    // Only what is on the screen is drawn; the pointer waits outside, so no hover readout appears.
    expect(screenWidth >= frame.right - frame.left && screenHeight >= frame.bottom - frame.top,
           "screen smaller than the host window (run under xvfb-run -s \"-screen 0 2800x1700x24\")");
    SetCursorPos(screenWidth - 1, screenHeight - 1);
    ShowWindow(hostWindow, SW_SHOWNORMAL);
    UpdateWindow(hostWindow);

    expect(e->dispatcher(e, vst::kEffEditOpen, 0, 0, hostWindow, 0.0f) == 1, "effEditOpen");
    pump(*plugin, 800);
    HWND editor = FindWindowExA(hostWindow, nullptr, kEditorClass, nullptr);
    expect(editor != nullptr, "editor window inside the host");
    RECT client{0, 0, 0, 0};
    if (editor) GetClientRect(editor, &client);
    std::printf("zoomcheck: editor window: %ld x %ld\n", static_cast<long>(client.right),
                static_cast<long>(client.bottom));
    expect(client.right == wantedWidth && client.bottom == wantedHeight, "editor window size");
    int openWidth = 0, openHeight = 0;
    editorRect(e, openWidth, openHeight);
    std::printf("zoomcheck: editor rectangle while open: %d x %d\n", openWidth, openHeight);
    expect(openWidth == wantedWidth && openHeight == wantedHeight, "rectangle while open");

    if (editor && client.right > 0 && client.bottom > 0) {
        const std::vector<std::uint32_t> pixels = capture(editor, client.right, client.bottom);
        bool painted = false;
        for (std::uint32_t v : pixels) painted = painted || v != pixels.front();
        expect(painted, "editor painted");
        expect(writePpm(argv[3], pixels, client.right, client.bottom), std::string("writing ") + argv[3]);
    }

    e->dispatcher(e, vst::kEffEditClose, 0, 0, nullptr, 0.0f);
    DestroyWindow(hostWindow);
    plugin->close();
    plugin->library().close();
    std::printf("zoomcheck: %s\n", failures.empty() ? "ok" : ("FAILED (" + failures + ")").c_str());
    return failures.empty() ? 0 : 1;
}
