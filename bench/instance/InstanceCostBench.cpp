// bench/instance/InstanceCostBench.cpp: what one plug-in instance costs in resident memory and
// creation time, measured the way a host pays it, for Quorvelan and any other VST 2 plug-in.
//
//   InstanceCostBench [--instances N] [--editor] [--editor-scale F] [--in-process] [label=/path/plugin.so ...]
//
// Every plug-in is measured in a child process of its own (a fresh heap and no libraries of the
// others), so the figures do not leak into each other. In the child: resident memory from
// /proc/self/statm before the library is loaded; then the library is loaded and N instances are
// created one after the other by the shared PluginHost, each with the host's usual sequence
// (entry point, open, sample rate 44100, block size 512, resume, one processed block of 512 frames), and resident memory is
// read after every instance. "first" is the growth up to and including the first instance (so it
// includes loading the library), "each further" the mean growth per instance after that, and the
// creation time the median over the further instances of one such sequence, in wall time and in
// the creating thread's processor time (the machine is shared: single creations are noisy, the
// median and the processor time much less so). With --editor the child then opens the editor
// of the first instance, and then of up to eight instances at once, in child windows of an X
// window of its own, and reports the resident growth of each step (needs an X display).
// --editor-scale F (implies --editor) sends the host content-scale call (effVendorSpecific
// 'PreS' 'AeCs', F in opt) to each instance before its editor opens: the editors then open at
// that zoom (2 gives 200 %), and the growth includes that level's artwork.
// Instances are never closed and libraries never unloaded: peers may have started threads.
// --in-process measures only the first plug-in, in this process, printing the raw result line
// (for running under massif or heaptrack).
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(QV_BENCH_X11)
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/vst/VstAbi.h"
#include "host/HostError.h"
#include "host/PluginHost.h"
#include "host/SharedLibrary.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr std::int32_t kBlock = 512;

struct Options {
    int instances = 12;
    bool editor = false;
    float editorScale = 0.0f;  // 0: no content-scale call
    bool inProcess = false;    // for heap profilers: measure the first plug-in here, unforked
    std::vector<std::pair<std::string, std::string>> plugins;  // label, path
};

double residentMb() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0.0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1.0e6;
}

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Processor time of the calling thread: what the creation itself costs, less sensitive than
// wall time to other processes competing for the cores (threads a plug-in starts are not counted).
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1.0e3 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Audio buffers are the host's: shared by all instances, allocated before the first reading.
struct Buffers {
    std::vector<float> storage = std::vector<float>(8 * kBlock, 0.0f);
    float* in[4];
    float* out[4];
    Buffers() {
        for (int c = 0; c < 4; ++c) {
            in[c] = storage.data() + c * kBlock;
            out[c] = storage.data() + (4 + c) * kBlock;
        }
    }
};

std::unique_ptr<PluginHost> createInstance(const std::string& path, Buffers& buffers) {
    std::unique_ptr<PluginHost> host;
    try {
        host = std::make_unique<PluginHost>(path);
    } catch (const HostError&) {
        return nullptr;
    }
    host->setSampleRate(kRate);
    host->setBlockSize(kBlock);
    host->resume();
    const vst::AEffect& e = host->effect();
    if (e.numInputs > 4 || e.numOutputs > 4) return host;  // not processed; never the case here
    host->processBlock({}, buffers.in, buffers.out, kBlock);
    return host;
}

#if defined(QV_BENCH_X11)
// Opens the editors of `hosts` into child windows of one top-level window, pumps their idle
// calls for a second so that they paint, and reports the resident growth.
void measureEditors(const std::vector<std::unique_ptr<PluginHost>>& hosts, float scale) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::printf("editor: no X display\n");
        return;
    }
    const int screen = DefaultScreen(display);
    auto openSome = [&](std::size_t count) {
        const double before = residentMb();
        std::vector<Window> parents;
        std::vector<PluginHost*> opened;
        for (std::size_t i = 0; i < count && i < hosts.size(); ++i) {
            PluginHost* host = hosts[i].get();
            if (!(host->effect().flags & vst::kFlagHasEditor)) continue;
            vst::AEffect& e = *host->rawEffect();
            if (scale > 0.0f)
                e.dispatcher(&e, vst::kEffVendorSpecific, vst::kVendorContentScaleIndex, vst::kVendorContentScaleValue,
                             nullptr, scale);
            int width = 900, height = 540;
            host->editorSize(width, height);
            Window parent = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                                static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
            XMapWindow(display, parent);
            XSync(display, False);
            if (!host->openEditor(reinterpret_cast<void*>(parent))) {
                XDestroyWindow(display, parent);
                continue;
            }
            parents.push_back(parent);
            opened.push_back(host);
        }
        for (int tick = 0; tick < 20; ++tick) {
            for (PluginHost* host : opened) host->idleEditor();
            usleep(50 * 1000);
        }
        const double after = residentMb();
        std::printf("editor open on %zu instance(s): %zu opened, resident +%.1f MB\n", count, opened.size(),
                    after - before);
        for (PluginHost* host : opened) host->closeEditor();
        for (Window w : parents) XDestroyWindow(display, w);
        XSync(display, False);
    };
    if (scale > 0.0f) std::printf("editor: content scale %.2f sent before each open\n", scale);
    openSome(1);
    openSome(8);
    XCloseDisplay(display);
}
#endif

// Runs in the child; prints one machine-readable line: "RESULT label first further wall cpu
// firstCreation load".
int measure(const std::string& label, const std::string& path, const Options& options) {
    Buffers buffers;
    const double base = residentMb();
    const double loadStart = nowMs();
    // Loaded here to time the loader alone; every PluginHost below takes its own reference.
    SharedLibrary library;
    std::string error;
    if (!library.open(path, error)) {
        std::printf("ERROR %s: %s\n", label.c_str(), error.c_str());
        return 1;
    }
    if (!library.symbol("VSTPluginMain") && !library.symbol("main")) {
        std::printf("ERROR %s: no entry point\n", label.c_str());
        return 1;
    }
    const double loadMs = nowMs() - loadStart;

    std::vector<std::unique_ptr<PluginHost>> hosts;
    std::vector<double> resident{base};
    std::vector<double> createMs;
    std::vector<double> createCpuMs;
    for (int i = 0; i < options.instances; ++i) {
        const double start = nowMs();
        const double cpuStart = threadCpuMs();
        std::unique_ptr<PluginHost> host = createInstance(path, buffers);
        const double took = nowMs() - start;
        if (i > 0) createCpuMs.push_back(threadCpuMs() - cpuStart);
        if (!host) {
            std::printf("ERROR %s: instance %d was not created\n", label.c_str(), i + 1);
            return 1;
        }
        hosts.push_back(std::move(host));
        createMs.push_back(took);
        resident.push_back(residentMb());
    }
    const double first = resident[1] - resident[0];
    const int further = options.instances - 1;
    const double each = further > 0 ? (resident.back() - resident[1]) / further : 0.0;
    const double wall = median(std::vector<double>(createMs.begin() + 1, createMs.end()));
    std::printf("RESULT %s %.1f %.2f %.2f %.2f %.2f %.1f\n", label.c_str(), first, each, wall, median(createCpuMs),
                createMs[0], loadMs);
    std::fflush(stdout);
#if defined(QV_BENCH_X11)
    if (options.editor) measureEditors(hosts, options.editorScale);
#else
    if (options.editor) std::printf("editor: built without X11\n");
#endif
    std::fflush(stdout);
    // Exit without tearing anything down: some peers do not survive their own unload order.
    _exit(0);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--instances" && i + 1 < argc) {
            o.instances = std::max(2, std::atoi(argv[++i]));
        } else if (a == "--editor") {
            o.editor = true;
        } else if (a == "--editor-scale" && i + 1 < argc) {
            o.editor = true;
            o.editorScale = static_cast<float>(std::atof(argv[++i]));
        } else if (a == "--in-process") {
            o.inProcess = true;
        } else if (a.find('=') != std::string::npos) {
            o.plugins.emplace_back(a.substr(0, a.find('=')), a.substr(a.find('=') + 1));
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--instances N] [--editor] [--editor-scale F] [--in-process] [label=/path/plugin.so ...]\n",
                argv[0]);
            std::exit(2);
        }
    }
    if (o.plugins.empty()) {
        o.plugins = {{"Quorvelan", QV_PLUGIN_PATH},
                     {"amsynth", "/usr/lib/vst/amsynth_vst.so"},
                     {"ZynAddSubFX", "/usr/lib/vst/ZynAddSubFX.so"}};
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    if (options.inProcess) return measure(options.plugins[0].first, options.plugins[0].second, options);
    std::printf(
        "%d instances each: open, rate %.0f, block %d, resume, one block; resident from "
        "/proc/self/statm\n\n",
        options.instances, kRate, kBlock);
    std::printf(
        "| plug-in | first instance (incl. library) | each further instance | "
        "creation, median wall | creation, median CPU | first creation | library load |\n"
        "|---|---|---|---|---|---|---|\n");
    std::fflush(stdout);
    int failures = 0;
    for (const auto& plugin : options.plugins) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[1]);
            // The peers chat on stdout and stderr; only our lines are read back.
            if (FILE* quiet = std::fopen("/dev/null", "w")) dup2(fileno(quiet), STDERR_FILENO);
            return measure(plugin.first, plugin.second, options);
        }
        close(fds[1]);
        std::string output;
        char chunk[4096];
        ssize_t n;
        while ((n = read(fds[0], chunk, sizeof chunk)) > 0) output.append(chunk, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        bool found = false;
        std::string extra;
        size_t pos = 0;
        while (pos < output.size()) {
            const size_t end = output.find('\n', pos);
            const std::string line = output.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? output.size() : end + 1;
            char label[128];
            double first, each, wall, cpu, firstMs, loadMs;
            if (std::sscanf(line.c_str(), "RESULT %127s %lf %lf %lf %lf %lf %lf", label, &first, &each, &wall, &cpu,
                            &firstMs, &loadMs) == 7) {
                std::printf("| %s | %.1f MB | %.2f MB | %.2f ms | %.2f ms | %.1f ms | %.1f ms |\n", label, first, each,
                            wall, cpu, firstMs, loadMs);
                found = true;
            } else if (line.rfind("editor", 0) == 0 || line.rfind("ERROR", 0) == 0) {
                extra += "  " + plugin.first + " " + line + "\n";
            }
        }
        if (!found) {
            std::printf("| %s | failed | | | | | |\n", plugin.first.c_str());
            ++failures;
        }
        std::fputs(extra.c_str(), stdout);
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
