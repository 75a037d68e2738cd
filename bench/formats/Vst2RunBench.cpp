// bench/formats/Vst2RunBench.cpp: the VST 2 build timed the way lilv's lv2bench times an LV2
// plug-in, so the two formats' figures sit side by side: one instance at 48 kHz, the block size
// announced, switched on, then frames / block runs with no events and silent inputs, timed on
// the wall clock. Prints lv2bench's line: block, frames, seconds.
//
// Usage: Vst2RunBench [-b BLOCK] [-n FRAMES] [-r REPEATS] [plugin.so]
// With -r the run is repeated on fresh instances and the median is printed.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/vst/VstAbi.h"

namespace {

vst::intptr VSTCALL hostCallback(vst::AEffect*, std::int32_t opcode, std::int32_t, vst::intptr, void*, float) {
    return opcode == vst::kHostVersion ? 2400 : 0;
}

// Seconds for one timed pass, or a negative value when the plug-in cannot be opened.
double timedPass(vst::EntryProc entry, int block, long frames) {
    vst::AEffect* effect = entry(&hostCallback);
    if (!effect) return -1.0;
    effect->dispatcher(effect, vst::kEffOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::kEffSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, vst::kEffSetBlockSize, 0, block, nullptr, 0.0f);
    effect->dispatcher(effect, vst::kEffMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> in0(static_cast<std::size_t>(block)), in1(in0), out0(in0), out1(in0);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < frames / block; ++i) effect->processReplacing(effect, inputs, outputs, block);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    effect->dispatcher(effect, vst::kEffMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, vst::kEffClose, 0, 0, nullptr, 0.0f);
    return elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
    int block = 512;
    long frames = 1 << 19;
    int repeats = 1;
    std::string path = QV_PLUGIN_PATH;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "-b" || a == "-n" || a == "-r") && i + 1 < argc) {
            const long v = std::atol(argv[++i]);
            if (a == "-b") block = static_cast<int>(std::max(1L, v));
            else if (a == "-n") frames = std::max(1L, v);
            else repeats = static_cast<int>(std::max(1L, v));
        } else if (a[0] != '-') {
            path = a;
        } else {
            std::fprintf(stderr, "usage: Vst2RunBench [-b BLOCK] [-n FRAMES] [-r REPEATS] [plugin.so]\n");
            return 2;
        }
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<vst::EntryProc>(dlsym(library, "VSTPluginMain")) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "Vst2RunBench: cannot load %s\n", path.c_str());
        return 1;
    }
    std::vector<double> times;
    for (int r = 0; r < repeats; ++r) {
        const double t = timedPass(entry, block, frames);
        if (t < 0.0) {
            std::fprintf(stderr, "Vst2RunBench: the plug-in did not open\n");
            return 1;
        }
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    std::printf("# Block Samples Time Plugin\n%d %ld %f %s\n", block, frames, times[times.size() / 2], path.c_str());
    return 0;
}
