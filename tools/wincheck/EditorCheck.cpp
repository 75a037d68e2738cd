// tools/wincheck/EditorCheck.cpp: opens the plug-in's editor in a host window and uses it with
// real input (SendInput) the way a person would, program 46 loaded. Usage: editorcheck <plug-in.dll>
// Cases: a knob drag ends at the release (moves afterwards change nothing and automate nothing),
// a list selector's menu takes a choice by keys, and a hover readout comes and goes.
// Prints one line per case; exit code 0 = pass, 1 = a check failed, 2 = the DLL could not be
// used, 77 = no window can be shown here (no display).
#include <windows.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/vst/VstAbi.h"
#include "host/HostError.h"
#include "host/HostListener.h"
#include "host/PluginHost.h"
#include "tools/wincheck/WindowCapture.h"

namespace {

constexpr int kWidth = 868, kHeight = 507;
constexpr int kProgram = 46;
constexpr POINT kCutoff{42, 396};     // F1Cutoff knob centre
constexpr POINT kGlide{442, 150};     // Glide knob centre
constexpr POINT kPlayMode{417, 245};  // PlayMode list selector, 4 entries
constexpr POINT kBackground{820, 480};

// Every automation call, written on the host's GUI thread and read by the person's. The cross
// compiler's thread model may lack std::mutex: a critical section guards the log.
class AutomationLog : public HostListener {
public:
    AutomationLog() { InitializeCriticalSection(&lock); }
    ~AutomationLog() override { DeleteCriticalSection(&lock); }
    void hostCalled(std::int32_t opcode, std::int32_t index, vst::intptr, void*, float opt) override {
        if (opcode != vst::kHostAutomate) return;
        EnterCriticalSection(&lock);
        calls.emplace_back(index, opt);
        LeaveCriticalSection(&lock);
    }
    size_t count() {
        EnterCriticalSection(&lock);
        const size_t n = calls.size();
        LeaveCriticalSection(&lock);
        return n;
    }

private:
    CRITICAL_SECTION lock;
    std::vector<std::pair<std::int32_t, float>> calls;
};

AutomationLog automation;

struct Session {
    PluginHost* host = nullptr;
    vst::AEffect* effect = nullptr;
    HWND editor = nullptr;
    std::atomic<bool> finished{false};
    std::string failures;
    std::vector<std::string> lines;
};

// ---- the person at the mouse (runs on its own thread while the host's thread pumps) ----

void pause(int ms) {
    Sleep(static_cast<DWORD>(ms));
}

void moveTo(const Session& s, POINT client) {
    POINT p = client;
    ClientToScreen(s.editor, &p);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = (p.x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = (p.y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
    pause(30);
}
void glide(const Session& s, POINT from, POINT to, int steps = 6) {
    for (int i = 1; i <= steps; ++i)
        moveTo(s, POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
}
void leftButton(bool down) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof(in));
    pause(50);
}
void tap(WORD key) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = key;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    pause(60);
}

// Pixels of the editor window inside r (client coordinates) as 0xRRGGBB.
std::vector<std::uint32_t> pixels(const Session& s, RECT r) {
    return captureArea(s.editor, r);
}

// Where the Glide knob's readout can appear, without the knob itself (a band above it).
RECT glideHintArea() {
    return RECT{kGlide.x - 60, kGlide.y - 45, kGlide.x + 100, kGlide.y - 21};
}

// Equal within a few steps per channel: the panel's background is blended over what the back
// buffer held, so a repainted area can come out a step darker; a readout differs by far more.
bool samePicture(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
            if (d > 3 || d < -3) return false;
        }
    return true;
}

void check(Session& s, bool ok, const char* what) {
    if (!ok) s.failures += std::string(s.failures.empty() ? "" : ", ") + what;
}

std::int32_t parameter(PluginHost& host, const char* name) {
    for (std::int32_t i = 0; i < host.numParams(); ++i) {
        if (host.parameterName(i) == name) return i;
    }
    return -1;
}

// Press on the F1Cutoff knob, move 6 pixels, release, then move away over the panel (passing
// over the Glide knob): the knob ends at the release, and nothing else changes.
void dragReleaseMove(Session& s) {
    vst::AEffect* e = s.effect;
    const std::int32_t cutoff = parameter(*s.host, "F1Cutoff");
    const std::int32_t glideIndex = parameter(*s.host, "Glide");
    const float before = e->getParameter(e, cutoff);
    const float glideBefore = e->getParameter(e, glideIndex);
    const int dy = before > 0.5f ? 6 : -6;
    moveTo(s, kCutoff);
    leftButton(true);
    glide(s, kCutoff, POINT{kCutoff.x, kCutoff.y + dy}, 3);
    leftButton(false);
    const float released = e->getParameter(e, cutoff);
    const size_t mark = automation.count();
    glide(s, POINT{kCutoff.x, kCutoff.y + dy}, POINT{kCutoff.x, 500});
    glide(s, POINT{kCutoff.x, 500}, kGlide);
    glide(s, kGlide, kBackground);
    glide(s, kBackground, POINT{kCutoff.x, 5});
    const float after = e->getParameter(e, cutoff);
    const size_t later = automation.count() - mark;
    char line[256];
    std::snprintf(line, sizeof line,
                  "drag-release-move: F1Cutoff %.4f -> %.4f at the release, %.4f after moving away, "
                  "%u automation calls after the release",
                  before, released, after, static_cast<unsigned>(later));
    s.lines.push_back(line);
    check(s, released != before, "the drag moved nothing");
    check(s, after == released && later == 0, "the knob followed the pointer after the release");
    check(s, e->getParameter(e, glideIndex) == glideBefore, "Glide changed while the pointer passed over it");
}

// A menu choice by keys: click the PlayMode selector, Down to an entry other than the current
// one, Return.
void menuChoiceByKeys(Session& s) {
    vst::AEffect* e = s.effect;
    const std::int32_t playMode = parameter(*s.host, "PlayMode");
    const float modeBefore = e->getParameter(e, playMode);
    const int choice = std::lround(modeBefore * 3.0f) == 1 ? 2 : 1;
    moveTo(s, kPlayMode);
    leftButton(true);
    leftButton(false);
    pause(300);
    for (int k = 0; k <= choice; ++k) tap(VK_DOWN);
    tap(VK_RETURN);
    pause(200);
    const float modeAfter = e->getParameter(e, playMode);
    char line[256];
    std::snprintf(line, sizeof line, "menu: PlayMode %.4f -> %.4f (entry %d of 4 chosen by keys)", modeBefore,
                  modeAfter, choice + 1);
    s.lines.push_back(line);
    check(s, std::fabs(modeAfter - choice / 3.0f) < 1e-4f, "menu choice");
}

// The readout: rest on the Glide knob past its one-second delay, then leave. untouched is the
// readout's area before anything was done.
void readoutComesAndGoes(Session& s, const std::vector<std::uint32_t>& untouched) {
    moveTo(s, kBackground);
    moveTo(s, kGlide);
    pause(1400);
    const bool shown = !samePicture(pixels(s, glideHintArea()), untouched);
    moveTo(s, kBackground);
    pause(200);
    const bool gone = samePicture(pixels(s, glideHintArea()), untouched);
    char line[256];
    std::snprintf(line, sizeof line, "readout: %s after resting on Glide, %s after leaving",
                  shown ? "shown" : "NOT shown", gone ? "gone" : "STILL THERE");
    s.lines.push_back(line);
    check(s, shown, "readout did not show");
    check(s, gone, "readout left on the panel");
}

DWORD WINAPI person(void* context) {
    Session& s = *static_cast<Session*>(context);
    moveTo(s, kBackground);
    const std::vector<std::uint32_t> untouched = pixels(s, glideHintArea());
    dragReleaseMove(s);
    menuChoiceByKeys(s);
    readoutComesAndGoes(s, untouched);

    s.finished = true;
    PostThreadMessageA(GetWindowThreadProcessId(s.editor, nullptr), WM_NULL, 0, 0);
    return 0;
}

LRESULT CALLBACK hostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: editorcheck <plug-in.dll>\n");
        return 2;
    }
    HostOptions options;
    options.listener = &automation;
    std::unique_ptr<PluginHost> plugin;
    try {
        plugin = std::make_unique<PluginHost>(argv[1], options);
    } catch (const HostError& error) {
        std::fprintf(stderr, "editorcheck: %s\n", error.what());
        return 2;
    }
    Session s;
    s.host = plugin.get();
    s.effect = plugin->rawEffect();
    plugin->setProgram(kProgram);

    WNDCLASSA host{};
    host.lpfnWndProc = &hostProcedure;
    host.hInstance = GetModuleHandleA(nullptr);
    host.lpszClassName = "QuorvelanEditorCheckHost";
    RegisterClassA(&host);
    RECT frame{0, 0, kWidth, kHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPED | WS_CAPTION, FALSE);
    HWND hostWindow =
        CreateWindowA(host.lpszClassName, "editorcheck", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0,
                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, host.hInstance, nullptr);
    if (!hostWindow) {
        std::printf("editorcheck: skipped: no window can be shown here\n");
        return 77;
    }
    SetForegroundWindow(hostWindow);
    if (s.effect->dispatcher(s.effect, vst::kEffEditOpen, 0, 0, hostWindow, 0.0f) != 1) {
        std::printf("editorcheck: effEditOpen failed: FAILED\n");
        return 1;
    }
    s.editor = FindWindowExA(hostWindow, nullptr, "xVstPcBindingWndClass", nullptr);
    if (!s.editor) {
        std::printf("editorcheck: no editor window in the host window: FAILED\n");
        return 1;
    }
    // The host's GUI thread: pump until the person is done (or a minute has passed).
    const DWORD start = GetTickCount();
    auto pump = [](DWORD ms) {
        const DWORD until = GetTickCount() + ms;
        MSG msg;
        while (static_cast<int>(until - GetTickCount()) > 0) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    };
    pump(500);
    HANDLE thread = CreateThread(nullptr, 0, &person, &s, 0, nullptr);
    while (!s.finished && GetTickCount() - start < 60000) pump(20);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);

    plugin->closeEditor();
    DestroyWindow(hostWindow);
    plugin->close();
    plugin->library().close();
    for (const std::string& l : s.lines) std::printf("editorcheck: %s\n", l.c_str());
    if (!s.finished) s.failures += std::string(s.failures.empty() ? "" : ", ") + "timed out";
    std::printf("editorcheck: %s\n", s.failures.empty() ? "ok" : ("FAILED (" + s.failures + ")").c_str());
    return s.failures.empty() ? 0 : 1;
}
