// frame/vst/VstAbi.h: the VST 2 binary interface as plain C records and named constants.
// Written from the published binary layout; shared by the plug-in side and our host tools.
#pragma once

#include <cstdint>

#include "base/EditorRect.h"

#if defined(_WIN32) && !defined(_WIN64)
// Only 32-bit Windows names a calling convention for the entry point and the callbacks; other
// targets use the default.
#define VSTCALL __cdecl
#else
#define VSTCALL
#endif

namespace vst {

using intptr = std::intptr_t;

struct AEffect;

using HostCallback = intptr(VSTCALL*)(AEffect* effect, std::int32_t opcode, std::int32_t index, intptr value, void* ptr,
                                      float opt);
using DispatcherProc = intptr(VSTCALL*)(AEffect* effect, std::int32_t opcode, std::int32_t index, intptr value,
                                        void* ptr, float opt);
using ProcessProc = void(VSTCALL*)(AEffect* effect, float** inputs, float** outputs, std::int32_t frames);
using ProcessDoubleProc = void(VSTCALL*)(AEffect* effect, double** inputs, double** outputs, std::int32_t frames);
using SetParameterProc = void(VSTCALL*)(AEffect* effect, std::int32_t index, float value);
using GetParameterProc = float(VSTCALL*)(AEffect* effect, std::int32_t index);
// The library's entry point: VSTPluginMain, or main.
using EntryProc = AEffect*(VSTCALL*)(HostCallback host);

// The first character lands in the high byte, so bytes 0x01, 0x02, 0x03, 0x04 give 0x01020304.
// Each byte goes through unsigned char first, so one above 0x7F cannot sign-extend over the
// others.
constexpr std::int32_t fourCc(char a, char b, char c, char d) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

constexpr std::int32_t kEffectMagic = fourCc('V', 's', 't', 'P');

// The host reads this record at fixed offsets, so no field may be added, removed or reordered. The
// reserved words and the 56-byte tail keep its size.
struct AEffect {
    std::int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process;  // accumulating; deprecated but still called by old hosts
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    // InstrumentEffect::process reads these two fields to decide how many inputs to offer and
    // whether to add the right channel.
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    intptr resvd1;
    intptr resvd2;
    // Set from the instrument's latency in attach and again in latencyChanged.
    std::int32_t initialDelay;
    std::int32_t realQualities;
    std::int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    std::int32_t uniqueID;
    std::int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;  // read only when kFlagCanDoubleReplacing is set
    char future[56];
};

// AEffect::flags
enum EffectFlags : std::int32_t {
    // Single bits ORed into AEffect::flags. The shown adapter sets kFlagHasEditor from the
    // instrument and leaves kFlagIsSynth clear.
    kFlagHasEditor = 1 << 0,
    kFlagHasClip = 1 << 1,
    kFlagHasVu = 1 << 2,
    kFlagCanMono = 1 << 3,
    kFlagCanReplacing = 1 << 4,
    kFlagProgramChunks = 1 << 5,
    kFlagIsSynth = 1 << 8,
    kFlagNoSoundInStop = 1 << 9,
    kFlagCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host -> plug-in).
enum EffectOpcode : std::int32_t {
    // Each value is the number carried on the call, and this list runs without gaps from 0 to 79.
    kEffOpen = 0,
    kEffClose = 1,
    kEffSetProgram = 2,
    kEffGetProgram = 3,
    kEffSetProgramName = 4,
    kEffGetProgramName = 5,
    kEffGetParamLabel = 6,
    kEffGetParamDisplay = 7,
    kEffGetParamName = 8,
    kEffGetVu = 9,
    kEffSetSampleRate = 10,
    kEffSetBlockSize = 11,
    kEffMainsChanged = 12,
    // For this opcode, ptr points at an ERect pointer that the dispatcher sets to its own
    // rectangle.
    kEffEditGetRect = 13,
    kEffEditOpen = 14,
    kEffEditClose = 15,
    kEffEditDraw = 16,
    kEffEditMouse = 17,
    kEffEditKey = 18,
    kEffEditIdle = 19,
    kEffEditTop = 20,
    kEffEditSleep = 21,
    kEffIdentify = 22,
    kEffGetChunk = 23,
    kEffSetChunk = 24,
    kEffProcessEvents = 25,
    kEffCanBeAutomated = 26,
    kEffString2Parameter = 27,
    kEffGetNumProgramCategories = 28,
    kEffGetProgramNameIndexed = 29,
    kEffCopyProgram = 30,
    kEffConnectInput = 31,
    kEffConnectOutput = 32,
    kEffGetInputProperties = 33,
    kEffGetOutputProperties = 34,
    kEffGetPlugCategory = 35,
    kEffGetCurrentPosition = 36,
    kEffGetDestinationBuffer = 37,
    kEffOfflineNotify = 38,
    kEffOfflinePrepare = 39,
    kEffOfflineRun = 40,
    kEffProcessVarIo = 41,
    kEffSetSpeakerArrangement = 42,
    kEffSetBlockSizeAndSampleRate = 43,
    kEffSetBypass = 44,
    kEffGetEffectName = 45,
    kEffGetErrorText = 46,
    kEffGetVendorString = 47,
    kEffGetProductString = 48,
    kEffGetVendorVersion = 49,
    // The dispatcher takes the content-scale index and value pair here before the base class sees
    // the call.
    kEffVendorSpecific = 50,
    kEffCanDo = 51,
    kEffGetTailSize = 52,
    kEffIdle = 53,
    kEffGetIcon = 54,
    kEffSetViewPosition = 55,
    kEffGetParameterProperties = 56,
    kEffKeysRequired = 57,
    kEffGetVstVersion = 58,
    kEffEditKeyDown = 59,
    kEffEditKeyUp = 60,
    kEffSetEditKnobMode = 61,
    kEffGetMidiProgramName = 62,
    kEffGetCurrentMidiProgram = 63,
    kEffGetMidiProgramCategory = 64,
    kEffHasMidiProgramsChanged = 65,
    kEffGetMidiKeyName = 66,
    kEffBeginSetProgram = 67,
    kEffEndSetProgram = 68,
    kEffGetSpeakerArrangement = 69,
    kEffShellGetNextPlugin = 70,
    kEffStartProcess = 71,
    kEffStopProcess = 72,
    kEffSetTotalSampleToProcess = 73,
    kEffSetPanLaw = 74,
    kEffBeginLoadBank = 75,
    kEffBeginLoadProgram = 76,
    kEffSetProcessPrecision = 77,
    kEffGetNumMidiInputChannels = 78,
    kEffGetNumMidiOutputChannels = 79,
};

// Host callback opcodes (plug-in -> host).
enum HostOpcode : std::int32_t {
    // Only the opcodes this code names are listed, so the numbers skip. kHostAutomate carries a
    // parameter index in index and its value in opt.
    kHostAutomate = 0,
    kHostVersion = 1,
    kHostCurrentId = 2,
    kHostIdle = 3,
    kHostWantMidi = 6,
    kHostGetTime = 7,
    kHostProcessEvents = 8,
    kHostIoChanged = 13,
    kHostSizeWindow = 15,
    kHostGetSampleRate = 16,
    kHostGetBlockSize = 17,
    kHostGetCurrentProcessLevel = 23,
    kHostGetVendorString = 32,
    kHostGetProductString = 33,
    kHostGetVendorVersion = 34,
    kHostCanDo = 37,
    kHostUpdateDisplay = 42,
    kHostBeginEdit = 43,
    kHostEndEdit = 44,
};

// effVendorSpecific with these as index and value carries the host's scale for plug-in
// windows as a float in opt: the four-character codes 'PreS' and 'AeCs'.
constexpr std::int32_t kVendorContentScaleIndex = 0x50726553;
constexpr vst::intptr kVendorContentScaleValue = 0x41654373;

enum PlugCategory : std::int32_t {
    kPlugCategoryUnknown = 0,
    kPlugCategoryEffect = 1,
    kPlugCategorySynth = 2,
};

// Event records.
enum EventType : std::int32_t {
    kEventMidi = 1,
    kEventSysEx = 6,
};

// The shared header: 16 bytes of fields plus 16 of payload make 32, the same size as VstMidiEvent.
// Records are told apart by type.
struct VstEvent {
    std::int32_t type;
    std::int32_t byteSize;
    std::int32_t deltaFrames;
    std::int32_t flags;
    char data[16];
};

// Six 32-bit fields fill 24 bytes, midiData 4 more and the four chars the last 4. processEvents
// reads only the first three midiData bytes: status with channel, then two data bytes.
struct VstMidiEvent {
    std::int32_t type;      // kEventMidi
    std::int32_t byteSize;  // sizeof(VstMidiEvent) == 32
    std::int32_t deltaFrames;
    std::int32_t flags;
    std::int32_t noteLength;
    std::int32_t noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// The declared two entries and sizeof do not describe a real list. The record is read only through
// the host's pointer, up to numEvents entries.
struct VstEvents {
    std::int32_t numEvents;
    intptr reserved;
    VstEvent* events[2];  // really numEvents entries
};

// The editor rectangle; the editor port in base/ defines it with the same layout.
using ERect = ::EditorRect;

enum PinFlags : std::int32_t {
    kPinIsActive = 1,
    kPinIsStereo = 2,
    kPinUseSpeaker = 4,
};

// getOutputProperties fills label with snprintf bounded by its 64 bytes, and sets flags from
// PinFlags.
struct VstPinProperties {
    char label[64];
    std::int32_t flags;
    std::int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

// Buffer sizes hosts are known to provide, including the terminating NUL.
constexpr int kMaxProgramNameLength = 24;
constexpr int kMaxParamStringLength = 8;  // nominal; hosts give more, our texts stay within 16
constexpr int kMaxEffectNameLength = 32;
constexpr int kMaxVendorStringLength = 64;
constexpr int kMaxProductStringLength = 64;

// These checks pin the two records whose layout the host relies on, so a change fails the build
// instead of misreading memory.
static_assert(sizeof(VstMidiEvent) == 32, "MIDI event record is 32 bytes");
static_assert(sizeof(ERect) == 8, "editor rectangle is four 16-bit values");

}  // namespace vst
