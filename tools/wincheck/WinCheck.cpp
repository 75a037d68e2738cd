// tools/wincheck/WinCheck.cpp: loads plug-in DLLs the way a Windows host does, plays A4 for one
// second and checks what comes out; optionally opens the editor in a window of its own.
// Usage: wincheck [--raw DIR] [--editor DIR [--interact]] DLL ID [DLL ID ...]
//   ID      the four-character unique ID the DLL must report
//   --raw   writes the rendered left channel of each DLL to DIR/<ID>.f32 (32-bit floats)
//   --editor  opens the first DLL's editor twice, loading the DLL afresh each time, and writes its
//           pixels to DIR/editor.ppm (program 0) and DIR/editor-changed.ppm (after a host-side
//           parameter change)
//   --interact  in the first editor session, writes the editor's screen position to DIR/ready and
//           runs the message loop until DIR/done appears, while something outside (xdotool) picks
//           a filter A mode from its menu and drags the filter A resonance knob up; then checks
//           that both reached the host as automation
// Prints one summary line per DLL and "wincheck: result N" last (N failures); exit code 0 = pass,
// 1 = a check failed, 2 = a DLL could not be used.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "frame/vst/VstAbi.h"
#include "host/HostError.h"
#include "host/HostListener.h"
#include "host/PluginHost.h"
#include "tools/wincheck/WindowCapture.h"

namespace {

constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 512;
constexpr int kNote = 69;  // A4
constexpr double kExpectedHz = 440.0;
constexpr std::int32_t kExpectedParams = 92;
constexpr std::int32_t kExpectedPrograms = 128;
// A bank chunk holds every program at a fixed size, so its length is the same on all platforms;
// a different figure means a record laid out differently (e.g. a 32-bit long on Win64).
constexpr vst::intptr kExpectedBankChunk = 152084;

// What the plug-in told the host: the last automated value per parameter. Written on the
// editor's thread, which is the host's own here.
class AutomationRecord : public HostListener {
public:
    void hostCalled(std::int32_t opcode, std::int32_t index, vst::intptr, void*, float opt) override {
        if (opcode != vst::kHostAutomate || index < 0 || index >= 256) return;
        automated[index] = true;
        value[index] = opt;
    }
    void clear() { std::fill(std::begin(automated), std::end(automated), false); }
    bool automated[256] = {};
    float value[256] = {};
};

AutomationRecord automation;

// Fundamental from rising zero crossings, each placed between samples by linear interpolation.
// A gentle low-pass first keeps upper harmonics from adding crossings of their own.
double pitchOf(const std::vector<float>& x) {
    std::vector<double> y(x.size());
    double a = 0.0, b = 0.0;
    const double k = 1.0 - std::exp(-2.0 * 3.14159265358979 * 1000.0 / kSampleRate);
    for (std::size_t i = 0; i < x.size(); ++i) {
        a += k * (x[i] - a);
        b += k * (a - b);
        y[i] = b;
    }
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < y.size(); ++i) {
        if (y[i - 1] < 0.0 && y[i] >= 0.0) {
            const double t = static_cast<double>(i - 1) + y[i - 1] / (y[i - 1] - y[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * kSampleRate / (last - first);
}

// Loads the DLL, creates and opens the effect. The 32-bit DLL exports only "main"; the 64-bit
// one exports "VSTPluginMain" (and "main").
std::unique_ptr<PluginHost> load(const char* path, std::string& error) {
    HostOptions options;
    options.listener = &automation;
    std::unique_ptr<PluginHost> host;
    try {
        host = std::make_unique<PluginHost>(path, options);
    } catch (const HostError& e) {
        error = e.what();
        return nullptr;
    }
    if (sizeof(void*) == 4 && std::strcmp(host->entryName(), "VSTPluginMain") == 0) {
        error = "the 32-bit DLL exports VSTPluginMain";
        return nullptr;
    }
    return host;
}

std::int32_t findParameter(PluginHost& host, const char* wanted) {
    for (std::int32_t i = 0; i < host.numParams(); ++i) {
        if (host.parameterName(i) == wanted) return i;
    }
    return -1;
}

// Runs the message loop for a while, with the idle calls a host makes.
void pump(PluginHost* host, DWORD milliseconds) {
    const DWORD until = GetTickCount() + milliseconds;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (host) host->idleEditor();
        Sleep(5);
    } while (static_cast<LONG>(until - GetTickCount()) > 0);
}

const char kHostClass[] = "WinCheckHostWindow";
const char kEditorClass[] = "xVstPcBindingWndClass";

BOOL CALLBACK countWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int countWindows(DWORD thread) {
    int count = 0;
    EnumThreadWindows(thread, &countWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The checks that failed, in the order they ran, for the summary line.
class Failures {
public:
    void expect(bool ok, const std::string& what) {
        if (!ok) list += std::string(list.empty() ? "" : ", ") + what;
    }
    bool empty() const { return list.empty(); }
    const std::string& text() const { return list; }

private:
    std::string list;
};

// A top-level window of the host's own class whose client area fits the editor, shown in front
// (null when it cannot be made).
HWND openHostWindow(int width, int height) {
    RECT frame{0, 0, width, height};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    AdjustWindowRect(&frame, style, FALSE);
    HWND host = CreateWindowExA(0, kHostClass, "wincheck", style, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ShowWindow(host, SW_SHOWNORMAL);
    UpdateWindow(host);
    SetForegroundWindow(host);
    SetFocus(host);
    return host;
}

// The editor paints, and a host-side change reaches the panel through the editor's timer.
void checkPaintAndHostChange(PluginHost& plugin, HWND child, int width, int height, const std::string& outDir,
                             bool writeShots, Failures& failures) {
    vst::AEffect* e = plugin.rawEffect();
    const std::vector<std::uint32_t> before = capture(child, width, height);
    bool painted = false;
    for (std::uint32_t v : before) painted = painted || (v != before.front());
    failures.expect(painted, "editor painted");
    const std::int32_t cutoff = findParameter(plugin, "F1Cutoff");
    failures.expect(cutoff >= 0, "F1Cutoff parameter");
    if (cutoff < 0) return;
    const float old = e->getParameter(e, cutoff);
    e->setParameter(e, cutoff, old < 0.5f ? 0.95f : 0.05f);
    pump(&plugin, 400);
    const std::vector<std::uint32_t> after = capture(child, width, height);
    failures.expect(after != before, "timer shows the host's parameter change");
    if (writeShots) {
        failures.expect(writePpm(outDir + "/editor.ppm", before, width, height), "writing editor.ppm");
        failures.expect(writePpm(outDir + "/editor-changed.ppm", after, width, height), "writing editor-changed.ppm");
    }
    e->setParameter(e, cutoff, old);
    pump(&plugin, 200);
}

// --interact: tells the outside where the editor is (DIR/ready), runs the message loop until it
// is done (DIR/done, at most three minutes), then checks that its menu choice and knob drag
// reached the host as automation.
void checkInteraction(PluginHost& plugin, HWND child, const std::string& outDir, Failures& failures) {
    vst::AEffect* e = plugin.rawEffect();
    const std::int32_t mode = findParameter(plugin, "F1Mode"), reso = findParameter(plugin, "F1Reso");
    automation.clear();
    const bool* automated = automation.automated;
    const float* automatedValue = automation.value;
    const float modeBefore = mode >= 0 ? e->getParameter(e, mode) : 0.0f;
    const float resoBefore = reso >= 0 ? e->getParameter(e, reso) : 0.0f;
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    if (FILE* f = std::fopen((outDir + "/ready").c_str(), "w")) {
        std::fprintf(f, "%ld %ld\n", static_cast<long>(origin.x), static_cast<long>(origin.y));
        std::fclose(f);
    }
    const DWORD until = GetTickCount() + 180000;
    while (!fileExists(outDir + "/done") && static_cast<LONG>(until - GetTickCount()) > 0) pump(&plugin, 50);
    pump(&plugin, 200);
    const bool modeAutomated = mode >= 0 && automated[mode] && automatedValue[mode] != modeBefore;
    const bool resoAutomated = reso >= 0 && automated[reso] && automatedValue[reso] > resoBefore;
    std::printf("wincheck: interaction: F1Mode %.3f -> %.9g (%s), F1Reso %.3f -> %.3f (%s)\n", modeBefore,
                mode >= 0 ? e->getParameter(e, mode) : 0.0f,
                modeAutomated ? ("automated " + std::to_string(automatedValue[mode])).c_str() : "not automated",
                resoBefore, reso >= 0 ? e->getParameter(e, reso) : 0.0f, resoAutomated ? "automated" : "not automated");
    // The plug-in holds what it told the host (its own rounding aside).
    failures.expect(modeAutomated && std::fabs(e->getParameter(e, mode) - automatedValue[mode]) < 1e-4f,
                    "menu choice reaches the host");
    failures.expect(resoAutomated && std::fabs(e->getParameter(e, reso) - automatedValue[reso]) < 1e-4f,
                    "knob drag reaches the host");
}

// Closes the editor and the plug-in, unloads the DLL and checks that nothing of it is left: its
// window, its window class, the DLL itself, and no timer or hook calling into it afterwards.
void closeAndCheckNothingLeft(PluginHost& plugin, HWND host, const char* path, DWORD thread, int windowsBefore,
                              Failures& failures) {
    plugin.closeEditor();
    pump(nullptr, 100);
    failures.expect(!host || GetWindow(host, GW_CHILD) == nullptr, "editor window gone after effEditClose");
    plugin.close();
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    const auto module = static_cast<HMODULE>(plugin.library().nativeHandle());
    failures.expect(!GetClassInfoExA(module, kEditorClass, &info), "editor window class unregistered after effClose");
    plugin.library().close();
    // Nothing may hold the DLL: otherwise what it left behind would go unnoticed below.
    failures.expect(GetModuleHandleA(path) == nullptr, "DLL unloaded by FreeLibrary");
    if (host) DestroyWindow(host);
    // A timer or hook left behind would now call into the unloaded DLL: keys and time pass.
    PostMessageA(nullptr, WM_NULL, 0, 0);
    PostThreadMessageA(thread, WM_KEYDOWN, 'A', 0);
    PostThreadMessageA(thread, WM_KEYUP, 'A', 0);
    pump(nullptr, 200);
    failures.expect(countWindows(thread) == windowsBefore, "no window left after unloading");
}

// One editor session: load, open in a host window, paint, change a parameter from the host and
// let the timer show it, close, unload. Returns the failures ("" = none).
std::string editorSession(const char* path, const std::string& outDir, bool writeShots, bool interact) {
    Failures failures;
    const DWORD thread = GetCurrentThreadId();
    const int windowsBefore = countWindows(thread);
    std::string error;
    std::unique_ptr<PluginHost> plugin = load(path, error);
    if (!plugin) return "editor: " + error;
    plugin->setSampleRate(kSampleRate);
    plugin->setProgram(0);

    int width = 0, height = 0;
    failures.expect(plugin->editorSize(width, height), "editor size");
    HWND host = openHostWindow(width, height);
    failures.expect(host != nullptr, "host window");

    failures.expect(plugin->openEditor(host), "editor open");
    pump(plugin.get(), 600);
    HWND child = host ? GetWindow(host, GW_CHILD) : nullptr;
    char className[64] = {};
    if (child) GetClassNameA(child, className, sizeof className);
    failures.expect(child && std::strcmp(className, kEditorClass) == 0, "editor window inside the host");

    if (child && width > 0) checkPaintAndHostChange(*plugin, child, width, height, outDir, writeShots, failures);
    if (child && interact) checkInteraction(*plugin, child, outDir, failures);
    closeAndCheckNothingLeft(*plugin, host, path, thread, windowsBefore, failures);
    return failures.text();
}

// Every buffer the plug-in may write, plus a null after each list.
struct ProcessBuffers {
    ProcessBuffers(int inputs, int outputs)
        : out(outputs, std::vector<float>(kBlockSize)),
          in(inputs, std::vector<float>(kBlockSize, 0.0f)),
          outPtr(outputs + 1, nullptr),
          inPtr(inputs + 1, nullptr) {
        for (int c = 0; c < outputs; ++c) outPtr[c] = out[c].data();
        for (int c = 0; c < inputs; ++c) inPtr[c] = in[c].data();
    }
    std::vector<std::vector<float>> out, in;
    std::vector<float*> outPtr, inPtr;
};

// Program 0 of the factory bank, read from the DLL's embedded resources: without them every
// program keeps its "Init n" placeholder name. Then the bank chunk: its size, and a changed
// program restored by setting the saved bank back. Returns the chunk's size.
vst::intptr checkFactoryBank(PluginHost& plugin, std::string& programName, Failures& failures) {
    programName = plugin.programName();
    int placeholder = 0;
    char rest = 0;
    const bool isPlaceholder = std::sscanf(programName.c_str(), "Init %d%c", &placeholder, &rest) == 1;
    failures.expect(!programName.empty() && !isPlaceholder, "factory program name");

    const std::vector<std::uint8_t> saved = plugin.getChunk(false);
    const auto chunkSize = static_cast<vst::intptr>(saved.size());
    failures.expect(chunkSize == kExpectedBankChunk, "bank chunk size");
    if (chunkSize > 0) {
        const float first = plugin.getParameter(0);
        plugin.setParameter(0, first < 0.5f ? 0.9f : 0.1f);
        plugin.setChunk(saved, false);
        failures.expect(plugin.getChunk(false) == saved && plugin.getParameter(0) == first, "bank chunk round trip");
    }
    return chunkSize;
}

// One second of the held note, left channel (silence when the plug-in has no outputs).
std::vector<float> renderNote(PluginHost& plugin, ProcessBuffers& buffers, const BlockMidiEvent& noteOn,
                              double& renderMs) {
    std::vector<BlockMidiEvent> events{noteOn};
    const int totalFrames = static_cast<int>(kSampleRate);
    const bool hasOutput = !buffers.out.empty();
    std::vector<float> left;
    left.reserve(totalFrames + kBlockSize);
    LARGE_INTEGER ticksPerSecond, started, finished;
    QueryPerformanceFrequency(&ticksPerSecond);
    QueryPerformanceCounter(&started);
    while (static_cast<int>(left.size()) < totalFrames) {
        plugin.processBlock(events, buffers.inPtr.data(), buffers.outPtr.data(), kBlockSize);
        events.clear();
        if (hasOutput) left.insert(left.end(), buffers.out[0].begin(), buffers.out[0].end());
        else left.resize(left.size() + kBlockSize, 0.0f);
    }
    QueryPerformanceCounter(&finished);
    renderMs = 1000.0 * static_cast<double>(finished.QuadPart - started.QuadPart) /
               static_cast<double>(ticksPerSecond.QuadPart);
    left.resize(totalFrames);
    return left;
}

// Pitch and level of the note's settled second half (the attack skipped).
void checkNote(const std::vector<float>& left, double& hz, double& rmsDb, Failures& failures) {
    const std::vector<float> settled(left.begin() + left.size() / 2, left.end());
    double sum = 0.0;
    bool finite = true;
    for (float v : settled) {
        finite = finite && std::isfinite(v);
        sum += static_cast<double>(v) * v;
    }
    const double rms = std::sqrt(sum / settled.size());
    rmsDb = rms > 0.0 ? 20.0 * std::log10(rms) : -999.0;
    hz = finite ? pitchOf(settled) : 0.0;
    failures.expect(finite, "finite output");
    failures.expect(std::fabs(hz - kExpectedHz) <= 0.01 * kExpectedHz, "pitch");
    failures.expect(rmsDb > -40.0, "level");
}

// Twelve keys at once: the voice bank's widest vectors (on this processor) run in the DLL.
void checkChord(PluginHost& plugin, ProcessBuffers& buffers, const BlockMidiEvent& noteOn, Failures& failures) {
    std::vector<BlockMidiEvent> chord(12, noteOn);
    for (int i = 0; i < 12; ++i) chord[i].bytes[1] = static_cast<std::uint8_t>(40 + 3 * i);
    bool chordFinite = true;
    double chordSum = 0.0;
    for (int b = 0; b < static_cast<int>(kSampleRate) / 2 / kBlockSize; ++b) {
        plugin.processBlock(chord, buffers.inPtr.data(), buffers.outPtr.data(), kBlockSize);
        chord.clear();
        for (const std::vector<float>& channel : buffers.out)
            for (float v : channel) {
                chordFinite = chordFinite && std::isfinite(v);
                chordSum += static_cast<double>(v) * v;
            }
    }
    failures.expect(chordFinite && chordSum > 0.0, "twelve-key chord");
}

// Identity, factory bank, chunk round trip and one rendered note. Returns the failures.
int checkPlugin(const char* path, const std::string& wantedId, const std::string& rawDir) {
    std::string error;
    std::unique_ptr<PluginHost> plugin = load(path, error);
    if (!plugin) {
        std::printf("wincheck: %s: %s\n", path, error.c_str());
        return 2;
    }
    vst::AEffect* e = plugin->rawEffect();
    Failures failures;
    failures.expect(e->numParams == kExpectedParams, "parameter count");
    failures.expect(e->numPrograms == kExpectedPrograms, "program count");
    failures.expect(plugin->uniqueIdText() == wantedId, "unique ID");
    failures.expect((e->flags & vst::kFlagCanReplacing) && e->processReplacing, "processReplacing");

    plugin->setSampleRate(kSampleRate);
    plugin->setBlockSize(kBlockSize);
    std::string programName;
    const vst::intptr chunkSize = checkFactoryBank(*plugin, programName, failures);
    plugin->setProgram(0);

    // Analog adds deliberate pitch drift per voice: switch it off for an exact pitch.
    const std::int32_t analog = findParameter(*plugin, "Analog");
    if (analog >= 0) plugin->setParameter(analog, 0.0f);

    plugin->resume();

    ProcessBuffers buffers(e->numInputs > 0 ? e->numInputs : 0, e->numOutputs > 0 ? e->numOutputs : 0);
    BlockMidiEvent noteOn;
    noteOn.bytes[0] = 0x90;
    noteOn.bytes[1] = kNote;
    noteOn.bytes[2] = 100;
    double renderMs = 0.0;
    const std::vector<float> left = renderNote(*plugin, buffers, noteOn, renderMs);
    if (!rawDir.empty()) {
        const std::string rawPath = rawDir + "/" + wantedId + ".f32";
        FILE* f = std::fopen(rawPath.c_str(), "wb");
        failures.expect(f && std::fwrite(left.data(), sizeof(float), left.size(), f) == left.size(),
                        "writing the raw audio");
        if (f) std::fclose(f);
    }
    double hz = 0.0, rmsDb = 0.0;
    checkNote(left, hz, rmsDb, failures);
    checkChord(*plugin, buffers, noteOn, failures);

    // The effect is gone after effClose: keep what the summary shows.
    const std::string id = plugin->uniqueIdText();
    const int params = e->numParams, programs = e->numPrograms;
    const std::string entryName = plugin->entryName();
    plugin->close();  // suspends first
    plugin->library().close();

    std::printf(
        "wincheck: %s via %s, id %s, %d params, %d programs, program 0 \"%s\", "
        "bank chunk %lld bytes, note %d: %.2f Hz, RMS %.1f dBFS, 1 s rendered in %.1f ms: %s\n",
        path, entryName.c_str(), id.c_str(), params, programs, programName.c_str(), static_cast<long long>(chunkSize),
        kNote, hz, rmsDb, renderMs, failures.empty() ? "ok" : ("FAILED (" + failures.text() + ")").c_str());
    return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string rawDir, editorDir;
    bool interact = false;
    std::vector<std::pair<const char*, std::string>> plugins;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--raw" && i + 1 < argc) rawDir = argv[++i];
        else if (arg == "--editor" && i + 1 < argc) editorDir = argv[++i];
        else if (arg == "--interact") interact = true;
        else if (i + 1 < argc && arg.rfind("--", 0) != 0) {
            plugins.emplace_back(argv[i], argv[i + 1]);
            ++i;
        } else {
            plugins.clear();
            break;
        }
    }
    if (plugins.empty()) {
        std::fprintf(stderr, "usage: wincheck [--raw DIR] [--editor DIR [--interact]] DLL ID [DLL ID ...]\n");
        return 2;
    }
    int worst = 0, failed = 0;
    for (const auto& [path, id] : plugins) {
        int rc = 2;
        try {
            rc = checkPlugin(path, id, rawDir);
        } catch (const HostError& e) {  // an answer no plug-in should give
            std::printf("wincheck: %s: %s\n", path, e.what());
        }
        worst = rc > worst ? rc : worst;
        failed += rc != 0;
    }
    if (!editorDir.empty()) {
        WNDCLASSEXA hostClass{};
        hostClass.cbSize = sizeof hostClass;
        hostClass.lpfnWndProc = &DefWindowProcA;
        hostClass.hInstance = GetModuleHandleA(nullptr);
        hostClass.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        hostClass.lpszClassName = kHostClass;
        RegisterClassExA(&hostClass);
        // Twice: the second session loads the DLL again in the same process.
        for (int session = 1; session <= 2; ++session) {
            const std::string failures =
                editorSession(plugins.front().first, editorDir, session == 1, interact && session == 1);
            std::printf("wincheck: %s editor session %d: %s\n", plugins.front().first, session,
                        failures.empty() ? "ok" : ("FAILED (" + failures + ")").c_str());
            if (!failures.empty()) {
                worst = worst > 1 ? worst : 1;
                ++failed;
            }
        }
    }
    std::printf("wincheck: result %d\n", failed);
    std::fflush(stdout);
    return worst;
}
