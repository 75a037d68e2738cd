// tools/validate/ConcurrencyChecks.cpp
#include "tools/validate/ConcurrencyChecks.h"

#include "tools/validate/CheckRunner.h"
#include "tools/validate/Rig.h"

#include <X11/Xlib.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <string>
#include <thread>

namespace {

// The host's window that the editor opens inside.
class HostWindow {
public:
    // Opens the default X display and maps a 1024x768 black top-level window on it. When no
    // display can be opened, display stays null, open() reports false, and every other member does
    // nothing.
    HostWindow() {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1024, 768, 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));
        XMapWindow(display, window);
        XFlush(display);
    }
    ~HostWindow() {
        if (!display) return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    bool open() const { return display != nullptr; }
    // An X window id is an integer, so it is widened to uintptr_t and carried as the void* parent
    // handle that openEditor takes.
    void* handle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }
    // Drains and discards every queued X event, so the connection's queue does not keep growing
    // while the editor is open.
    void pump() {
        while (display && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }

private:
    Display* display = nullptr;
    Window window = 0;
};

// What the audio thread hands back: the number of blocks it rendered, and the message of the
// exception that ended it. The message stays empty while rendering goes well.
struct AudioThreadReport {
    long blocks = 0;
    std::string error;
};

// Renders blocks of random length until stop is set. Before each block it sends one of 16 equally
// likely picks: note on (0-2), note off at mid-block (3-4), pitch bend, modulation controller 1,
// program change, all notes off (8), or nothing (9-15). The first exception from the rig ends the
// loop and is kept in report.error.
void renderLoop(Rig& rig, std::uint32_t seed, const std::atomic<bool>& stop, AudioThreadReport& report) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> size(1, rig.maxBlock()), note(24, 100), pick(0, 15);
    try {
        while (!stop.load(std::memory_order_relaxed)) {
            const int n = size(random);
            switch (pick(random)) {
                case 0:
                case 1:
                case 2: rig.midi(0, 0x90, static_cast<std::uint8_t>(note(random)), 90); break;
                case 3:
                case 4: rig.midi(n / 2, 0x80, static_cast<std::uint8_t>(note(random)), 0); break;
                case 5:
                    rig.midi(0, 0xE0, static_cast<std::uint8_t>(random() & 0x7F),
                             static_cast<std::uint8_t>(random() & 0x7F));
                    break;
                case 6: rig.midi(0, 0xB0, 1, static_cast<std::uint8_t>(random() & 0x7F)); break;
                case 7: rig.midi(0, 0xC0, static_cast<std::uint8_t>(random() & 0x7F), 0); break;  // program change
                case 8: rig.allNotesOff(); break;
                default: break;
            }
            rig.block(n);
            ++report.blocks;
        }
    } catch (const std::exception& e) {
        report.error = e.what();
    }
}

std::string userInterfaceThread(const ValidateOptions& o) {
    Rig rig(o.plugin, 44100.0, 512);
    // Every parameter takes random values here, the loudest settings included: the level is
    // reported, and only a runaway (+48 dBFS) fails the check.
    rig.setPeakLimit(251.18864f);
    PluginHost& host = rig.host();
    const bool hasEditor = (host.effect().flags & vst::kFlagHasEditor) != 0;
    HostWindow window;
    // The editor is exercised only when it was asked for, the plug-in offers one and an X display
    // opened. Otherwise the summary says which of the last two was missing.
    const bool useEditor = o.editor && hasEditor && window.open();
    std::atomic<bool> stop{false};
    AudioThreadReport audio;
    // Seeded one above the user-interface generator, so the two threads draw different sequences
    // from the same --seed. The lambda captures rig, stop and audio by reference, and every exit
    // path joins the thread before they go out of scope.
    std::thread audioThread([&] { renderLoop(rig, o.seed + 1, stop, audio); });

    std::mt19937 random(o.seed);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::uniform_int_distribution<int> pick(0, 9);
    const int params = host.numParams();
    const int programs = host.numPrograms();
    long writes = 0, reads = 0, programChanges = 0, chunkTrips = 0, editorOpens = 0, idles = 0;
    bool editorOpen = false;
    auto lastIdle = std::chrono::steady_clock::now();
    auto editorToggle = lastIdle;
    const auto until = lastIdle + std::chrono::duration<double>(o.secondsPerCheck);
    try {
        // Runs for secondsPerCheck of wall time, or until the audio thread has recorded an error.
        while (std::chrono::steady_clock::now() < until && audio.error.empty()) {
            const auto now = std::chrono::steady_clock::now();
            // A closed editor opens after 300 ms and an open one closes after 1500 ms. A 1.8 s
            // cycle means a 10 s check opens it about six times.
            if (useEditor && now - editorToggle > std::chrono::milliseconds(editorOpen ? 1500 : 300)) {
                if (editorOpen) {
                    host.closeEditor();
                } else {
                    int width = 0, height = 0;
                    host.editorSize(width, height);
                    host.openEditor(window.handle());
                    ++editorOpens;
                }
                editorOpen = !editorOpen;
                editorToggle = now;
            }
            // Every 20 ms the host's idle work runs: editor idle while the editor is open, then
            // the effect-wide idle opcode, then the X queue is drained.
            if (now - lastIdle > std::chrono::milliseconds(20)) {
                if (editorOpen) host.idleEditor();
                rig.dispatch(vst::kEffIdle);
                window.pump();
                ++idles;
                lastIdle = now;
            }
            // One random parameter index per round, used by the write, read and sweep picks. With
            // no parameters it is 0 and the calls still go out.
            const int p = params > 0 ? static_cast<int>(random() % static_cast<unsigned>(params)) : 0;
            // Ten picks: writes (0-1), reads (2-3), program work (4), bank chunk round trip (5),
            // program chunk round trip taken one time in eight (6), automation sweep (7), and a
            // 200 µs pause (8-9).
            switch (pick(random)) {
                case 0:
                case 1:
                    host.setParameter(p, value(random));
                    ++writes;
                    break;
                case 2:
                case 3:
                    host.getParameter(p);
                    host.parameterDisplay(p);
                    reads += 2;
                    break;
                case 4:
                    if (programs > 0) host.setProgram(static_cast<int>(random() % static_cast<unsigned>(programs)));
                    host.programName();
                    host.currentProgram();
                    {
                        char text[512] = {};
                        // The index runs from 0 to 127 whatever the program count, so names past
                        // the last program are asked for too, into a zeroed 512-byte buffer.
                        rig.dispatch(vst::kEffGetProgramNameIndexed, static_cast<int>(random() % 128), 0, text);
                    }
                    ++programChanges;
                    break;
                case 5:
                    if (host.hasChunks()) {
                        // Reads the whole bank chunk (true) and writes it straight back while the
                        // audio thread keeps rendering.
                        host.setChunk(host.getChunk(true), true);
                        ++chunkTrips;
                    }
                    break;
                case 6:
                    if (host.hasChunks() && random() % 8 == 0) {
                        host.setChunk(host.getChunk(false), false);
                        ++chunkTrips;
                    }
                    break;
                case 7:
                    // A sweep of automation on one parameter, as a host plays back a lane.
                    for (int i = 0; i < 32; ++i) host.setParameter(p, static_cast<float>(i) / 31.0f);
                    writes += 32;
                    break;
                default: std::this_thread::sleep_for(std::chrono::microseconds(200)); break;
            }
        }
    } catch (...) {
        // On any exception the audio thread is stopped and joined before rethrowing. Destroying a
        // joinable std::thread calls std::terminate, and the rig it renders on would otherwise be
        // destroyed under it.
        stop = true;
        audioThread.join();
        throw;
    }
    stop = true;
    audioThread.join();
    // The editor is closed only after the audio thread has stopped, and the queue is drained once
    // more before the window is destroyed at scope exit.
    if (editorOpen) host.closeEditor();
    window.pump();
    if (!audio.error.empty()) throw CheckFailure("audio thread: " + audio.error);
    std::string editorNote = useEditor
                                 ? std::to_string(editorOpens) + " editor opens, " + std::to_string(idles) + " idles; "
                             : hasEditor ? "no X display, editor left out; "
                                         : "no editor; ";
    char peakText[64];
    // The peak is floored at 1e-9, so an all-silent run prints -180.0 dBFS instead of taking the
    // log of zero.
    std::snprintf(peakText, sizeof peakText, "; highest peak %+.1f dBFS",
                  20.0 * std::log10(std::max(rig.highestPeak(), 1e-9f)));
    return std::to_string(audio.blocks) + " audio blocks against " + editorNote + std::to_string(writes) +
           " parameter writes, " + std::to_string(reads) + " reads, " + std::to_string(programChanges) +
           " program changes, " + std::to_string(chunkTrips) + " chunk round trips" + peakText;
}

}  // namespace

void ConcurrencyChecks::addTo(CheckRunner& runner) {
    runner.add("threads.ui", userInterfaceThread);
}
