// tools/vst3check/Vst3Check.cpp: vst3check BUNDLE OUT_DIR [--editor]
// Loads the bundle as a host does, checks its class, parameters, programs and state, renders a
// fixed score at 44.1 kHz in blocks of 512, live and offline, into OUT_DIR/vst3-live.f32 and
// vst3-offline.f32 (interleaved stereo floats), and with --editor opens the editor in a window for
// a second. Prints "vst3check: result N" last, N the number of failed checks.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/HostError.h"
#include "host/Vst3Host.h"
#include "tools/vst3check/EditorWindow.h"

namespace {
// Counts failed checks over the whole run. main prints the count last and turns it into the exit
// code.
int failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    if (!ok) ++failures;
}

struct Note {
    int frame, pitch;
    bool on;
};
// Event frames count from the start of a render. With 512-frame blocks, frame 3001 lands in the
// block starting at 2560, at offset 441, and the two note offs at 12000 share one block.
const Note kScore[] = {{0, 60, true},    {0, 64, true},      {3001, 72, true},   {7000, 60, false},
                       {9100, 48, true}, {12000, 64, false}, {12000, 72, false}, {19000, 48, false}};

std::vector<float> render(Vst3Host& host, bool offline, int frames) {
    constexpr int kBlock = 512;
    // Each render sets up and starts the same host anew, so the live and offline runs differ only
    // in the process mode passed here.
    host.setup(44100.0, kBlock, offline ? vst3::kOffline : vst3::kRealtime);
    host.start();
    std::vector<float> out(static_cast<size_t>(frames) * 2), left(kBlock), right(kBlock);
    for (int done = 0; done < frames; done += kBlock) {
        // For 22050 frames this gives 43 full blocks plus a last block of 34 frames.
        const int n = frames - done < kBlock ? frames - done : kBlock;
        std::vector<Vst3Note> notes;
        for (const Note& e : kScore)
            if (e.frame >= done && e.frame < done + n) notes.push_back({e.frame - done, e.pitch, 0.8f, e.on});
        float* channels[2] = {left.data(), right.data()};
        host.process(notes, {}, channels, n);
        // The per-block channel buffers are reused for every block, so each block is copied into
        // the output as interleaved left, right pairs.
        for (int i = 0; i < n; ++i) {
            out[static_cast<size_t>(done + i) * 2] = left[static_cast<size_t>(i)];
            out[static_cast<size_t>(done + i) * 2 + 1] = right[static_cast<size_t>(i)];
        }
    }
    host.stop();
    return out;
}

bool write(const std::string& path, const std::vector<float>& samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(samples.data(), sizeof(float), samples.size(), f) == samples.size();
    // The file is closed even after a short write. Success needs both the full write and a clean
    // close.
    return std::fclose(f) == 0 && ok;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vst3check BUNDLE OUT_DIR [--editor]\n");
        return 2;
    }
    const std::string bundle = argv[1], out = argv[2];
    const bool editor = argc > 3 && std::string(argv[3]) == "--editor";
    try {
        Vst3Host host(bundle);
        std::printf("library: %s\n", host.module().libraryPath().c_str());
        check(host.classes().size() == 1, "one class");
        const Vst3ClassEntry& c = host.classes().front();
        check(c.category == "Audio Module Class" && c.subCategories == "Instrument|Synth",
              "an instrument: " + c.subCategories);
        int real = 0;
        for (const vst3::ParameterInfo& p : host.parameters())
            if (!(p.flags & (vst3::ParameterInfo::kIsHidden | vst3::ParameterInfo::kIsProgramChange))) ++real;
        check(real == 83, "83 parameters: " + std::to_string(real));
        vst3::ProgramListID list = vst3::kNoProgramListId;
        const std::vector<std::string> names = host.programNames(list);
        check(names.size() == 128, "128 programs, the first \"" + (names.empty() ? std::string() : names[0]) + "\"");
        check(host.paramText(0, 0.5).size() > 0, "parameter 0 at half: " + host.paramText(0, 0.5));
        const std::vector<std::uint8_t> state = host.saveState();
        // A separate instance loads the saved state, and saving from it must give back the same
        // bytes.
        Vst3Host second(bundle);
        check(second.loadState(state) && second.saveState() == state,
              "state round trip, " + std::to_string(state.size()) + " bytes");

        const std::vector<float> live = render(host, false, 22050);
        const std::vector<float> offline = render(host, true, 22050);
        float peak = 0.0f;
        // Keeps the largest absolute sample value of the live render.
        for (float x : live) peak = x > peak ? x : (-x > peak ? -x : peak);
        check(peak > 0.01f, "live render peak " + std::to_string(peak));
        check(write(out + "/vst3-live.f32", live) && write(out + "/vst3-offline.f32", offline), "renders written");

        if (editor) {
            vst3::ViewRect size{};
            void* window = openHostWindow(868, 507);
            // openEditor is tried only when a window exists. With no window, the editor check
            // counts as failed.
            const bool opened = window && host.openEditor(window, size);
            check(opened, "editor open, " + std::to_string(size.right - size.left) + " x " +
                              std::to_string(size.bottom - size.top));
            if (opened) {
                host.runEditor(1000);
                host.closeEditor();
            }
            closeHostWindow(window);
        }
    } catch (const std::exception& e) {
        // Any exception stops the remaining checks and counts as one failure, reported with its
        // message.
        check(false, e.what());
    }
    std::printf("vst3check: result %d\n", failures);
    std::fflush(stdout);
    // Any failed check, including a caught exception, gives exit code 1. Usage errors have already
    // returned 2.
    return failures == 0 ? 0 : 1;
}
