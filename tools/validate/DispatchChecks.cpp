// tools/validate/DispatchChecks.cpp
#include "tools/validate/DispatchChecks.h"

#include "tools/validate/CheckRunner.h"
#include "tools/validate/Rig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The sweep covers every opcode from 0 through this value, except those sentElsewhere lists and
// those given with --skip-opcodes.
constexpr int kLastOpcode = 79;
// Size of the zeroed scratch buffer handed to pointer-taking opcodes. It also bounds the value
// argument of the opcodes that valueIsPointerOrSize lists.
constexpr size_t kBufferBytes = 64 * 1024;

// Opcodes whose pointer argument the plug-in writes to or reads from: they get a large zeroed
// buffer (or the record they expect); every other opcode gets a null pointer, which the
// interface allows there.
bool takesPointer(int op) {
    switch (op) {
        case vst::kEffSetProgramName:
        case vst::kEffGetProgramName:
        case vst::kEffGetParamLabel:
        case vst::kEffGetParamDisplay:
        case vst::kEffGetParamName:
        case vst::kEffEditGetRect:
        case vst::kEffGetChunk:
        case vst::kEffSetChunk:
        case vst::kEffProcessEvents:
        case 27 /* string to parameter */:
        case vst::kEffGetProgramNameIndexed:
        case vst::kEffGetInputProperties:
        case vst::kEffGetOutputProperties:
        case vst::kEffSetSpeakerArrangement:
        case vst::kEffGetEffectName:
        case vst::kEffGetErrorText:
        case vst::kEffGetVendorString:
        case vst::kEffGetProductString:
        case vst::kEffCanDo:
        case vst::kEffGetParameterProperties:
        case vst::kEffGetMidiProgramName:
        case vst::kEffGetCurrentMidiProgram:
        case vst::kEffGetMidiProgramCategory:
        case vst::kEffGetMidiKeyName:
        case vst::kEffGetSpeakerArrangement:
        case vst::kEffShellGetNextPlugin:
        case vst::kEffVendorSpecific:
        case vst::kEffProcessVarIo:
        case vst::kEffOfflineNotify:
        case vst::kEffOfflinePrepare:
        case vst::kEffOfflineRun:
        case vst::kEffGetIcon: return true;
        default: return false;
    }
}

// Opcodes whose value argument is a pointer or a byte count: only sane values are legal.
bool valueIsPointerOrSize(int op) {
    return op == vst::kEffSetChunk || op == vst::kEffSetSpeakerArrangement || op == vst::kEffGetSpeakerArrangement ||
           op == vst::kEffVendorSpecific || op == vst::kEffOfflineNotify;
}

// Opcodes the battery does not send here: open and close (the lifecycle checks), editor
// windows (the user-interface check), and suspend/resume (sent between rounds).
bool sentElsewhere(int op) {
    return op == vst::kEffOpen || op == vst::kEffClose || op == vst::kEffEditOpen || op == vst::kEffEditClose ||
           op == vst::kEffMainsChanged || op == vst::kEffEditDraw || op == vst::kEffEditMouse ||
           op == vst::kEffEditKey || op == vst::kEffEditIdle || op == vst::kEffEditTop || op == vst::kEffEditSleep ||
           op == vst::kEffEditKeyDown || op == vst::kEffEditKeyUp;
}

std::string opcodeSweep(const ValidateOptions& o) {
    // Built without resuming (start false), so the sweep begins with the instance suspended. Each
    // opcode's render round leaves it suspended again.
    Rig rig(o.plugin, 44100.0, 512, false);
    const vst::AEffect& e = rig.host().effect();
    // Small ordinary indexes, -1, the first index past the parameters, the first past the
    // programs, a large value and the int32 extremes.
    const std::vector<std::int32_t> indexes = {0,
                                               1,
                                               3,
                                               -1,
                                               e.numParams,
                                               e.numPrograms,
                                               1 << 20,
                                               std::numeric_limits<std::int32_t>::max(),
                                               std::numeric_limits<std::int32_t>::min()};
    const std::vector<vst::intptr> values = {
        0, 1, 3, -1, 1 << 20, std::numeric_limits<vst::intptr>::max(), std::numeric_limits<vst::intptr>::min()};
    // The opt argument takes 0, a common sample rate and a negative value.
    const std::vector<float> opts = {0.0f, 44100.0f, -1.0f};
    std::vector<std::uint8_t> buffer(kBufferBytes);
    long calls = 0;
    int opcodes = 0;
    // With 9 indexes, the filters below give: an unrestricted opcode 9 × 7 × 3 = 189 calls;
    // kEffSetChunk 81 (values 0, 1, 3); the other pointer-or-size opcodes 27 (value 0 only);
    // kEffSetBlockSize 108 (0, 1, 3, 2^20); kEffSetSampleRate 63 (opt 44100 only);
    // kEffSetBlockSizeAndSampleRate 36 (both limits).
    for (int op = 0; op <= kLastOpcode; ++op) {
        if (sentElsewhere(op)) continue;
        if (std::find(o.skipOpcodes.begin(), o.skipOpcodes.end(), op) != o.skipOpcodes.end()) continue;
        ++opcodes;
        for (std::int32_t index : indexes) {
            for (vst::intptr value : values) {
                if (valueIsPointerOrSize(op)) {
                    // Pointer-or-size opcodes only get values between 0 and the buffer size, and
                    // only kEffSetChunk keeps a nonzero one, its byte count. The buffer it then
                    // reads is at least that long.
                    if (value < 0 || value > static_cast<vst::intptr>(kBufferBytes)) continue;
                    if (op != vst::kEffSetChunk && value != 0) continue;
                }
                // Rates and block sizes stay inside what a host can announce; the audio checks
                // cover the range.
                if ((op == vst::kEffSetBlockSize || op == vst::kEffSetBlockSizeAndSampleRate) &&
                    (value < 0 || value > 1 << 20))
                    continue;
                for (float opt : opts) {
                    // Sample-rate opcodes skip opt 0 and -1, so they are called with 44100 only.
                    if ((op == vst::kEffSetSampleRate || op == vst::kEffSetBlockSizeAndSampleRate) && opt <= 0.0f)
                        continue;
                    // Zeroed before every call, so each call starts from the same empty buffer
                    // whatever the previous call wrote into it.
                    std::fill(buffer.begin(), buffer.end(), 0);
                    void* ptr = nullptr;
                    void* chunkOut = nullptr;
                    vst::intptr eventList[4] = {0, 0, 0, 0};  // a VstEvents record with no events
                    if (takesPointer(op)) ptr = buffer.data();
                    // kEffGetChunk writes a pointer to its own chunk data through ptr, so it gets
                    // the address of a void* instead of the buffer.
                    if (op == vst::kEffGetChunk) ptr = &chunkOut;
                    if (op == vst::kEffProcessEvents) ptr = eventList;
                    // kEffCanDo reads a NUL-terminated query string. The 17 bytes copy the 16
                    // characters and the terminator.
                    if (op == vst::kEffCanDo) std::memcpy(buffer.data(), "receiveVstEvents", 17);
                    // The step is named with all four arguments before the call goes out.
                    checkStep("opcode " + std::to_string(op) + " index " + std::to_string(index) + " value " +
                              std::to_string(value) + " opt " + std::to_string(opt));
                    rig.dispatch(op, index, value, ptr, opt);
                    ++calls;
                }
            }
        }
        // After each opcode the instance must still render sound results.
        checkStep("rendering after opcode " + std::to_string(op));
        // Restores the rate and block size the sweep may have changed (kEffSetSampleRate,
        // kEffSetBlockSize). It then plays two notes for one block, releases them for another, and
        // suspends for the next opcode. Rig::block throws on non-finite output or on a peak above
        // the limit.
        rig.host().suspend();
        rig.host().setSampleRate(44100.0);
        rig.host().setBlockSize(512);
        rig.host().resume();
        rig.chord(0, {60, 64});
        rig.block(512);
        rig.allNotesOff();
        rig.block(512);
        rig.host().suspend();
    }
    return std::to_string(opcodes) + " opcodes of 0.." + std::to_string(kLastOpcode) + ", " + std::to_string(calls) +
           " calls with " + std::to_string(indexes.size()) + " indexes, " + std::to_string(values.size()) +
           " values, a render after each opcode";
}

// Built once on first use and shared by both parameter checks: NaN, both infinities, values just
// outside 0..1, a huge value, negative zero and the smallest denormal.
const std::vector<float>& oddValues() {
    static const std::vector<float> v = {std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         -1.0f,
                                         2.0f,
                                         1e30f,
                                         -0.0f,
                                         std::numeric_limits<float>::denorm_min()};
    return v;
}

// Each odd value is written to every parameter in turn, 8 × numParams writes in all. Every
// read-back must be a finite value in 0..1. A NaN read-back is caught by isfinite, since it
// compares false against both bounds.
std::string parameterValues(const ValidateOptions& o) {
    Rig rig(o.plugin, 44100.0, 512);
    vst::AEffect* e = rig.raw();
    const int count = e->numParams;
    int writes = 0;
    for (float v : oddValues()) {
        for (int i = 0; i < count; ++i) {
            checkStep("parameter " + std::to_string(i) + " set to " + std::to_string(v));
            e->setParameter(e, i, v);
            ++writes;
            const float back = e->getParameter(e, i);
            if (!std::isfinite(back) || back < 0.0f || back > 1.0f) {
                throw CheckFailure("parameter " + std::to_string(i) + " set to " + std::to_string(v) + " reads back " +
                                   std::to_string(back) + ", outside 0..1");
            }
            // The display text of each parameter is fetched into a zeroed 512-byte buffer. Its
            // contents are not examined.
            char text[512] = {};
            rig.dispatch(vst::kEffGetParamDisplay, i, 0, text);
        }
        // After each value round, a three-note chord plays for 0.2 s and is released for 0.05 s.
        // This way Rig::block's output checks see audio rendered with every parameter at that
        // value.
        rig.chord(0, {48, 60, 67});
        rig.run(0.2);
        rig.allNotesOff();
        rig.run(0.05);
    }
    return std::to_string(writes) + " writes of NaN, infinities, -1, 2, 1e30, -0 and the least denormal to " +
           std::to_string(count) + " parameters; read-backs in 0..1, output finite";
}

std::string parameterIndexes(const ValidateOptions& o) {
    Rig rig(o.plugin, 44100.0, 512);
    vst::AEffect* e = rig.raw();
    const std::vector<std::int32_t> indexes = {-1,
                                               e->numParams,
                                               e->numParams + 1,
                                               1 << 20,
                                               std::numeric_limits<std::int32_t>::max(),
                                               std::numeric_limits<std::int32_t>::min()};
    // Snapshot of every valid parameter, compared exactly after the bad-index calls.
    std::vector<float> before(static_cast<size_t>(e->numParams));
    for (int i = 0; i < e->numParams; ++i) before[static_cast<size_t>(i)] = e->getParameter(e, i);
    int calls = 0;
    // For each bad index, the 8 odd values are each set and read back (16 calls), then 0.5 is
    // written. That is 17 calls per index, 102 over the 6 indexes.
    for (std::int32_t index : indexes) {
        for (float v : oddValues()) {
            checkStep("parameter index " + std::to_string(index) + " value " + std::to_string(v));
            e->setParameter(e, index, v);
            const float back = e->getParameter(e, index);
            (void)back;
            calls += 2;
        }
        e->setParameter(e, index, 0.5f);
        ++calls;
    }
    for (int i = 0; i < e->numParams; ++i) {
        if (e->getParameter(e, i) != before[static_cast<size_t>(i)]) {
            throw CheckFailure("a write to an invalid index changed parameter " + std::to_string(i));
        }
    }
    // A short note after the calls, so Rig::block's finite-output and peak checks also run on this
    // instance.
    rig.chord(0, {60});
    rig.run(0.1);
    return std::to_string(calls) +
           " get/set calls with indexes -1, count, count+1, 2^20, INT32_MAX, INT32_MIN; valid parameters untouched";
}

}  // namespace

// Registers the opcode sweep and the two parameter checks under their dispatch. and params. names.
void DispatchChecks::addTo(CheckRunner& runner) {
    runner.add("dispatch.opcodes", opcodeSweep);
    runner.add("params.values", parameterValues);
    runner.add("params.indexes", parameterIndexes);
}
