// tools/wincheck/WinCheck.cpp: loads the plug-in DLL the way a Windows host does, plays A4 for
// one second and checks what comes out. Usage: wincheck <plug-in.dll>
// Prints one summary line; exit code 0 = pass, 1 = a check failed, 2 = the DLL could not be used.
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/vst/VstAbi.h"

namespace {

constexpr double kSampleRate = 44100.0;
constexpr int kBlockSize = 512;
constexpr int kNote = 69;  // A4
constexpr double kExpectedHz = 440.0;
constexpr std::int32_t kExpectedParams = 92;
constexpr std::int32_t kExpectedPrograms = 128;
constexpr std::int32_t kExpectedId = vst::fourCc('1', '7', '6', 'x');
// A bank chunk holds every program at a fixed size, so its length is the same on all platforms;
// a different figure means a record laid out differently (e.g. a 32-bit long on Win64).
constexpr vst::intptr kExpectedBankChunk = 152084;

vst::intptr VSTCALL hostCallback(vst::AEffect*, std::int32_t opcode, std::int32_t, vst::intptr,
                                 void*, float) {
    switch (opcode) {
        case vst::kHostVersion: return 2400;
        case vst::kHostGetSampleRate: return static_cast<vst::intptr>(kSampleRate);
        case vst::kHostGetBlockSize: return kBlockSize;
        default: return 0;
    }
}

vst::intptr dispatch(vst::AEffect* e, std::int32_t opcode, std::int32_t index = 0,
                     vst::intptr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

std::string idText(std::int32_t id) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((id >> shift) & 0xff);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wincheck <plug-in.dll>\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    if (!library) {
        std::fprintf(stderr, "wincheck: cannot load %s (error %lu)\n", argv[1],
                     static_cast<unsigned long>(GetLastError()));
        return 2;
    }
    const char* entryName = "VSTPluginMain";
    FARPROC proc = GetProcAddress(library, entryName);
    if (!proc) {
        entryName = "main";
        proc = GetProcAddress(library, entryName);
    }
    if (!proc) {
        std::fprintf(stderr, "wincheck: %s exports neither VSTPluginMain nor main\n", argv[1]);
        return 2;
    }
    auto entry = reinterpret_cast<vst::EntryProc>(reinterpret_cast<void*>(proc));
    vst::AEffect* e = entry(&hostCallback);
    if (!e || e->magic != vst::kEffectMagic) {
        std::fprintf(stderr, "wincheck: entry point %s returned no effect\n", entryName);
        return 2;
    }

    std::string failures;
    auto expect = [&](bool ok, const char* what) {
        if (!ok) failures += std::string(failures.empty() ? "" : ", ") + what;
    };
    expect(e->numParams == kExpectedParams, "parameter count");
    expect(e->numPrograms == kExpectedPrograms, "program count");
    expect(e->uniqueID == kExpectedId, "unique ID");
    expect((e->flags & vst::kFlagCanReplacing) && e->processReplacing, "processReplacing");

    dispatch(e, vst::kEffOpen);
    dispatch(e, vst::kEffSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
    dispatch(e, vst::kEffSetBlockSize, 0, kBlockSize);

    // Analog adds deliberate pitch drift per voice: switch it off for an exact pitch.
    for (std::int32_t i = 0; i < e->numParams; ++i) {
        char name[64] = {};
        dispatch(e, vst::kEffGetParamName, i, 0, name);
        if (std::strcmp(name, "Analog") == 0) e->setParameter(e, i, 0.0f);
    }

    // Program 0 of the factory bank, read from the DLL's embedded resources; without them every
    // program keeps its "Init n" placeholder name.
    char programName[256] = {};
    dispatch(e, vst::kEffGetProgramName, 0, 0, programName);
    int placeholder = 0;
    char rest = 0;
    const bool isPlaceholder = std::sscanf(programName, "Init %d%c", &placeholder, &rest) == 1;
    expect(programName[0] != '\0' && !isPlaceholder, "factory program name");

    void* chunk = nullptr;
    const vst::intptr chunkSize = dispatch(e, vst::kEffGetChunk, 0, 0, &chunk);
    expect(chunk != nullptr && chunkSize == kExpectedBankChunk, "bank chunk size");

    dispatch(e, vst::kEffMainsChanged, 0, 1);

    const int outputs = e->numOutputs > 0 ? e->numOutputs : 0;
    const int inputs = e->numInputs > 0 ? e->numInputs : 0;
    std::vector<std::vector<float>> outBuf(outputs, std::vector<float>(kBlockSize));
    std::vector<std::vector<float>> inBuf(inputs, std::vector<float>(kBlockSize, 0.0f));
    std::vector<float*> outPtr(outputs + 1, nullptr), inPtr(inputs + 1, nullptr);
    for (int c = 0; c < outputs; ++c) outPtr[c] = outBuf[c].data();
    for (int c = 0; c < inputs; ++c) inPtr[c] = inBuf[c].data();

    vst::VstMidiEvent noteOn = {};
    noteOn.type = vst::kEventMidi;
    noteOn.byteSize = sizeof noteOn;
    noteOn.midiData[0] = static_cast<char>(0x90);
    noteOn.midiData[1] = kNote;
    noteOn.midiData[2] = 100;
    vst::VstEvents events = {};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<vst::VstEvent*>(&noteOn);

    const int totalFrames = static_cast<int>(kSampleRate);
    std::vector<float> left;
    left.reserve(totalFrames + kBlockSize);
    LARGE_INTEGER ticksPerSecond, started, finished;
    QueryPerformanceFrequency(&ticksPerSecond);
    QueryPerformanceCounter(&started);
    dispatch(e, vst::kEffProcessEvents, 0, 0, &events);
    while (static_cast<int>(left.size()) < totalFrames) {
        if (e->processReplacing) e->processReplacing(e, inPtr.data(), outPtr.data(), kBlockSize);
        if (outputs > 0) left.insert(left.end(), outBuf[0].begin(), outBuf[0].end());
        else left.resize(left.size() + kBlockSize, 0.0f);
    }
    QueryPerformanceCounter(&finished);
    const double renderMs = 1000.0 * static_cast<double>(finished.QuadPart - started.QuadPart) /
                            static_cast<double>(ticksPerSecond.QuadPart);
    left.resize(totalFrames);

    // Skip the attack: measure the settled second half.
    const std::vector<float> settled(left.begin() + totalFrames / 2, left.end());
    double sum = 0.0;
    bool finite = true;
    for (float v : settled) {
        finite = finite && std::isfinite(v);
        sum += static_cast<double>(v) * v;
    }
    const double rms = std::sqrt(sum / settled.size());
    const double rmsDb = rms > 0.0 ? 20.0 * std::log10(rms) : -999.0;
    const double hz = finite ? pitchOf(settled) : 0.0;
    expect(finite, "finite output");
    expect(std::fabs(hz - kExpectedHz) <= 0.01 * kExpectedHz, "pitch");
    expect(rmsDb > -40.0, "level");

    // The effect is gone after effClose: keep what the summary shows.
    const std::string id = idText(e->uniqueID);
    const int params = e->numParams, programs = e->numPrograms;
    dispatch(e, vst::kEffMainsChanged, 0, 0);
    dispatch(e, vst::kEffClose);
    FreeLibrary(library);

    std::printf("wincheck: %s via %s, id %s, %d params, %d programs, program 0 \"%s\", "
                "bank chunk %lld bytes, note %d: %.2f Hz, RMS %.1f dBFS, 1 s rendered in %.1f ms: %s\n",
                argv[1], entryName, id.c_str(), params, programs,
                programName, static_cast<long long>(chunkSize), kNote, hz, rmsDb,
                renderMs,
                failures.empty() ? "ok" : ("FAILED (" + failures + ")").c_str());
    return failures.empty() ? 0 : 1;
}
