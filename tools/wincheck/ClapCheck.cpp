// tools/wincheck/ClapCheck.cpp: loads the Windows Quorvelan.clap the way a Windows CLAP host
// does (clap_entry, factory, extensions), checks its identity, parameters and state, plays A4 for
// one second as wincheck plays the DLL, and writes the left channel for comparison with Linux.
// Usage: clapcheck [--raw DIR] CLAP
//   --raw   writes the rendered left channel to DIR/clap.f32 (32-bit floats)
// Prints one summary line and "clapcheck: result N" last (N failures); exit code 0 = pass,
// 1 = a check failed, 2 = the file could not be used.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/ClapEventCapture.h"
#include "host/ClapEventList.h"
#include "host/ClapHost.h"
#include "host/HostError.h"

namespace {

constexpr double kSampleRate = 44100.0;
constexpr std::uint32_t kBlockSize = 512;
constexpr int kNote = 69;  // A4
constexpr std::uint32_t kExpectedParams = 83;
// The bank chunk, the same bytes on every platform and in every format.
constexpr std::size_t kExpectedState = 152084;

clap::Id findParameter(ClapHost& host, const char* wanted) {
    for (std::uint32_t i = 0; i < host.paramCount(); ++i) {
        clap::ParamInfo info{};
        if (host.paramInfo(i, info) && std::strcmp(info.name, wanted) == 0) return info.id;
    }
    return clap::kInvalidId;
}

int check(const char* path, const std::string& rawDir) {
    std::unique_ptr<ClapHost> clap;
    try {
        clap = std::make_unique<ClapHost>(path);
    } catch (const HostError& e) {
        std::printf("clapcheck: %s: %s\n", path, e.what());
        return 2;
    }
    std::string failures;
    auto expect = [&](bool ok, const char* what) {
        if (!ok) failures += std::string(failures.empty() ? "" : ", ") + what;
    };
    expect(clap->hasFeature("instrument") && clap->hasFeature("synthesizer") && clap->hasFeature("stereo"), "features");
    expect(clap->paramCount() == kExpectedParams, "parameter count");
    expect(clap->gui() && clap->gui()->isApiSupported(clap->raw(), "win32", false), "win32 editor");
    std::vector<std::uint8_t> state;
    expect(clap->saveState(state) && state.size() == kExpectedState, "state size");

    // Analog adds deliberate pitch drift per voice: off, as wincheck plays the DLL.
    ClapEventList setup;
    ClapEventCapture sent;
    const clap::Id analog = findParameter(*clap, "Analog");
    clap::ParamInfo analogInfo{};
    for (std::uint32_t i = 0; i < clap->paramCount(); ++i)
        if (clap->paramInfo(i, analogInfo) && analogInfo.id == analog) break;
    expect(analog != clap::kInvalidId, "Analog parameter");
    setup.paramValue(0, analog, analogInfo.minValue);
    clap->flush(setup, sent);

    expect(clap->activate(kSampleRate, 1, kBlockSize) && clap->startProcessing(), "activation");
    std::vector<float> outL(kBlockSize), outR(kBlockSize);
    float* outputs[2] = {outL.data(), outR.data()};
    ClapEventList events;
    events.noteOn(0, kNote, 100.0 / 127.0);
    const auto totalFrames = static_cast<std::size_t>(kSampleRate);
    std::vector<float> left;
    while (left.size() < totalFrames) {
        clap->process(kBlockSize, outputs, nullptr, events, sent);
        events.clear();
        left.insert(left.end(), outL.begin(), outL.end());
    }
    left.resize(totalFrames);
    if (!rawDir.empty()) {
        const std::string rawPath = rawDir + "/clap.f32";
        FILE* f = std::fopen(rawPath.c_str(), "wb");
        expect(f && std::fwrite(left.data(), sizeof(float), left.size(), f) == left.size(), "writing the raw audio");
        if (f) std::fclose(f);
    }
    double sum = 0.0;
    for (std::size_t i = totalFrames / 2; i < totalFrames; ++i) sum += static_cast<double>(left[i]) * left[i];
    const double rmsDb = 10.0 * std::log10(sum / static_cast<double>(totalFrames / 2) + 1e-30);
    expect(rmsDb > -40.0, "level");
    std::printf("clapcheck: %s: %s, %u parameters, state %u bytes, RMS %.1f dBFS: %s\n", path, clap->descriptor().id,
                clap->paramCount(), static_cast<unsigned>(state.size()), rmsDb,
                failures.empty() ? "ok" : failures.c_str());
    return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string rawDir;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--raw") == 0 && i + 1 < argc) rawDir = argv[++i];
        else path = argv[i];
    }
    if (!path) {
        std::printf("usage: clapcheck [--raw DIR] CLAP\nclapcheck: result 1\n");
        return 2;
    }
    const int result = check(path, rawDir);
    std::printf("clapcheck: result %d\n", result == 0 ? 0 : 1);
    std::fflush(stdout);
    return result;
}
