// quorvelan-cpubench: CPU cost of held voices in Quorvelan and two peer synthesizers (amsynth
// and ZynAddSubFX, from Debian), each loaded through the same VST 2 host as a sequencer
// would, at 44.1 kHz in 256-frame blocks. Every workload is measured at 1, 6 and 12 voices;
// the runs are interleaved (workload after workload, then again) so that a busy machine
// weighs on all of them alike, and the median of the runs is printed.
//
// Time is the audio thread's CPU time (CLOCK_THREAD_CPUTIME_ID), which other processes on a
// shared machine do not inflate; realtime factor = audio seconds / CPU seconds.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/render/ParameterLookup.h"
#include "host/PluginHost.h"
#include "tools/render/RenderError.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 256;

#ifndef QV_DEFAULT_PLUGIN
#define QV_DEFAULT_PLUGIN "Quorvelan.so"
#endif

struct Workload {
    std::string name;
    std::string plugin;                                         // path
    int program = -1;                                           // selected first, when >= 0
    std::vector<std::pair<std::string, std::string>> settings;  // by shown value
    bool unison = false;                                        // one key; the voice count goes to the Voices parameter
};

struct Options {
    std::string quorvelan = QV_DEFAULT_PLUGIN;
    std::string amsynth = "/usr/lib/vst/amsynth_vst.so";
    std::string zyn = "/usr/lib/vst/ZynAddSubFX.so";
    int runs = 5;
    double seconds = 2.0;  // measured audio per run
    std::vector<int> voices = {1, 6, 12};
    bool peers = true;
    std::string only;  // workloads whose name contains one of these '|'-separated texts
};

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One measurement: a fresh instance, the workload's state, `voices` held notes, a settling
// second, then `seconds` of audio timed. Returns CPU seconds per audio second.
double measure(const Workload& w, int voices, double seconds) {
    PluginHost host(w.plugin);
    host.setSampleRate(kRate);
    host.setBlockSize(kBlock);
    if (w.program >= 0 && w.program < host.numPrograms()) host.setProgram(w.program);
    std::vector<std::pair<std::string, std::string>> settings = w.settings;
    if (w.unison) settings.emplace_back("Voices", std::to_string(voices));
    if (!settings.empty()) {
        ParameterLookup lookup(host);
        for (const auto& [name, shown] : settings) {
            const int index = lookup.indexOf(name);
            if (index < 0) throw RenderError("no parameter " + name + " in " + w.plugin);
            host.setParameter(index, lookup.normalizedForShown(index, shown));
        }
    }
    host.resume();
    const int inputs = host.effect().numInputs, outputs = host.effect().numOutputs;
    std::vector<std::vector<float>> in(static_cast<size_t>(std::max(inputs, 1)), std::vector<float>(kBlock, 0.0f));
    std::vector<std::vector<float>> out(static_cast<size_t>(std::max(outputs, 1)), std::vector<float>(kBlock, 0.0f));
    std::vector<float*> inPtr, outPtr;
    for (auto& c : in) inPtr.push_back(c.data());
    for (auto& c : out) outPtr.push_back(c.data());

    std::vector<BlockMidiEvent> notes;
    const int keys = w.unison ? 1 : voices;
    for (int i = 0; i < keys; ++i) {
        BlockMidiEvent e;
        e.bytes[0] = 0x90;
        e.bytes[1] = static_cast<std::uint8_t>(40 + 3 * i);  // a wide chord, no key twice
        e.bytes[2] = 100;
        notes.push_back(e);
    }
    const std::vector<BlockMidiEvent> none;
    const int settle = static_cast<int>(kRate / kBlock);
    for (int b = 0; b < settle; ++b) host.processBlock(b == 0 ? notes : none, inPtr.data(), outPtr.data(), kBlock);
    const int blocks = static_cast<int>(seconds * kRate / kBlock);
    const double start = threadSeconds();
    for (int b = 0; b < blocks; ++b) host.processBlock(none, inPtr.data(), outPtr.data(), kBlock);
    const double used = threadSeconds() - start;
    host.suspend();
    return used / (blocks * kBlock / kRate);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

int usage() {
    std::fprintf(stderr,
                 "usage: quorvelan-cpubench [--plugin Quorvelan.so] [--amsynth PATH] [--zyn PATH] [--runs N]\n"
                 "                          [--seconds S] [--voices 1,6,12] [--no-peers] [--only TEXT|TEXT...]\n");
    return 2;
}

}  // namespace

// True when `only` is empty or one of its '|'-separated texts occurs in name.
bool selected(const std::string& name, const std::string& only) {
    size_t from = 0;
    do {
        const size_t bar = only.find('|', from);
        const std::string part = only.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (name.find(part) != std::string::npos) return true;
        from = bar == std::string::npos ? std::string::npos : bar + 1;
    } while (from != std::string::npos);
    return false;
}

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--no-peers") {
            o.peers = false;
        } else if (a == "--only" && (v = next())) {
            o.only = v;
        } else if ((a == "--plugin" || a == "--amsynth" || a == "--zyn" || a == "--runs" || a == "--seconds" ||
                    a == "--voices") &&
                   (v = next())) {
            if (a == "--plugin") o.quorvelan = v;
            else if (a == "--amsynth") o.amsynth = v;
            else if (a == "--zyn") o.zyn = v;
            else if (a == "--runs") o.runs = std::max(1, std::atoi(v));
            else if (a == "--seconds") o.seconds = std::max(0.1, std::atof(v));
            else {
                o.voices.clear();
                for (const char* p = v; *p;) {
                    const int n = std::atoi(p);
                    if (n < 1 || n > 12) return usage();
                    o.voices.push_back(n);
                    p = std::strchr(p, ',');
                    if (!p) break;
                    ++p;
                }
            }
        } else {
            return usage();
        }
    }

    const std::vector<std::pair<std::string, std::string>> full = {
        {"Mix1", "100"},   {"Mix2", "100"},    {"Mix3", "100"},   {"F1Mode", "LP24"},
        {"F1Reso", "0.3"}, {"F2Mode", "LP24"}, {"F2Reso", "0.3"}, {"DistMode", "Transistor"},
        {"Chorus", "On"},
    };
    std::vector<Workload> workloads = {
        {"Quorvelan full patch", o.quorvelan, 0, full, false},
        {"Quorvelan \"Init Saw\"", o.quorvelan, 0, {}, false},
        {"Quorvelan unison (\"Init Saw\")", o.quorvelan, 0, {{"PlayMode", "Unison"}}, false},
    };
    workloads[2].unison = true;
    if (o.peers) {
        workloads.push_back({"amsynth", o.amsynth, -1, {}, false});
        workloads.push_back({"ZynAddSubFX", o.zyn, -1, {}, false});
    }

    const char* simd = std::getenv("QUORVELAN_SIMD");
    std::printf("44.1 kHz, %d-frame blocks, %.1f s measured per run, median of %d runs; QUORVELAN_SIMD=%s\n", kBlock,
                o.seconds, o.runs, simd ? simd : "(unset: widest)");
    std::map<std::pair<size_t, int>, std::vector<double>> cost;  // CPU s per audio s
    try {
        for (int r = 0; r < o.runs; ++r)
            for (size_t w = 0; w < workloads.size(); ++w)
                for (int n : o.voices)
                    if (selected(workloads[w].name, o.only))
                        cost[{w, n}].push_back(measure(workloads[w], n, o.seconds));
    } catch (const RenderError& e) {
        std::fprintf(stderr, "quorvelan-cpubench: %s\n", e.what());
        return 1;
    }

    std::printf("\n%-34s %6s %12s %14s %12s\n", "workload", "voices", "realtime", "ns/voice/frame", "vs amsynth");
    const size_t amsynth = 3;
    for (size_t w = 0; w < workloads.size(); ++w) {
        for (int n : o.voices) {
            if (cost[{w, n}].empty()) continue;
            const double c = median(cost[{w, n}]);
            const double nsPerVoiceFrame = c * 1e9 / kRate / n;
            char ratio[32] = "";
            if (o.peers && w < amsynth && cost[{amsynth, n}].size() == cost[{w, n}].size()) {
                // Per run: the two workloads of one run were measured seconds apart, so a
                // change in the machine's speed between runs moves both.
                std::vector<double> ratios;
                for (size_t r = 0; r < cost[{w, n}].size(); ++r)
                    ratios.push_back(cost[{amsynth, n}][r] / cost[{w, n}][r]);
                std::snprintf(ratio, sizeof ratio, "%.2f", median(ratios));
            }
            std::printf("%-34s %6d %11.1fx %14.1f %12s\n", workloads[w].name.c_str(), n, 1.0 / c, nsPerVoiceFrame,
                        ratio);
        }
    }
    return 0;
}
