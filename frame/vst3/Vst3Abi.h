// frame/vst3/Vst3Abi.h: the VST 3 binary interface as pure-virtual structs, plain records and
// named constants. Written from the published binary layout; shared by the plug-in side and our
// host tools. Every interface lists its methods in vtable order and declares no destructor: the
// host sees only the slots written here.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// COM convention: the callee pops its arguments, the object pointer goes on the stack. x64 has
// one convention and ignores the keyword.
#define VST3CALL __stdcall
#else
#define VST3CALL
#endif

namespace vst3 {

using int8 = char;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using TBool = uint8;
using char8 = char;
using char16 = char16_t;  // never wchar_t: 32 bits on Linux
using TChar = char16;
using String128 = TChar[128];
using CString = const char8*;
using FIDString = const char8*;
// An identifier is 16 raw bytes; methods take it as a pointer to them.
using TUID = char[16];
using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using SpeakerArrangement = uint64;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;

// tresult: Windows uses the COM codes, everything else small integers. Hosts test against 0.
using tresult = int32;
#if defined(_WIN32)
// These Windows failure codes have the high bit set, so they are negative as int32. Success stays
// 0 and kResultFalse stays 1; kResultTrue is the same value as kResultOk.
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
// Off Windows, kNoInterface is -1 and the other failures are small positives. Code must compare
// against these names, not against a sign.
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// An identifier written as four 32-bit words. Windows lays it out as a COM GUID (first word and
// the two halves of the second little-endian); elsewhere all four words are big-endian.
struct Uid {
    // The sixteen bytes in memory order, with no other field, so sizeof is 16.
    char bytes[16];

    // Byte-by-byte and constexpr, so identifiers can be compared inside static asserts.
    constexpr bool operator==(const Uid& other) const {
        for (int i = 0; i < 16; ++i)
            if (bytes[i] != other.bytes[i]) return false;
        return true;
    }
    const char* data() const { return bytes; }
};

// Takes the byte at bit position shift: 24 gives the high byte, 0 the low one.
constexpr char uidByte(uint32 word, int shift) {
    return static_cast<char>((word >> shift) & 0xFFu);
}

// Take words 0x11223344 and 0x55667788. Elsewhere the bytes start 11 22 33 44 55 66 77 88. On
// Windows they start 44 33 22 11 66 55 88 77: the first word fully reversed, the second as two
// reversed 16-bit halves. l3 and l4 are big-endian on both.
constexpr Uid makeUid(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
#if defined(_WIN32)
    return Uid{{uidByte(l1, 0), uidByte(l1, 8), uidByte(l1, 16), uidByte(l1, 24), uidByte(l2, 16), uidByte(l2, 24),
                uidByte(l2, 0), uidByte(l2, 8), uidByte(l3, 24), uidByte(l3, 16), uidByte(l3, 8), uidByte(l3, 0),
                uidByte(l4, 24), uidByte(l4, 16), uidByte(l4, 8), uidByte(l4, 0)}};
#else
    return Uid{{uidByte(l1, 24), uidByte(l1, 16), uidByte(l1, 8), uidByte(l1, 0), uidByte(l2, 24), uidByte(l2, 16),
                uidByte(l2, 8), uidByte(l2, 0), uidByte(l3, 24), uidByte(l3, 16), uidByte(l3, 8), uidByte(l3, 0),
                uidByte(l4, 24), uidByte(l4, 16), uidByte(l4, 8), uidByte(l4, 0)}};
#endif
}

// The raw bytes a host hands us, compared with one of our identifiers. a may be null.
inline bool sameUid(const char* a, const Uid& b) {
    // A null pointer never matches. Otherwise 16 bytes are read from a, so it must point at a
    // whole identifier.
    if (!a) return false;
    for (int i = 0; i < 16; ++i)
        if (a[i] != b.bytes[i]) return false;
    return true;
}

// ---- records -----------------------------------------------------------------------------------

enum FactoryFlags : int32 {
    // Bits ORed into PFactoryInfo::flags; bit 2 has no name here.
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4,
};
// Cardinality meaning no instance limit: the largest int32.
constexpr int32 kManyInstances = 0x7FFFFFFF;
enum ClassFlags : uint32 { kDistributable = 1 << 0, kSimpleModeSupported = 1 << 1 };

// 64 + 256 + 128 text bytes plus one int32 make the 452 bytes asserted below.
struct PFactoryInfo {
    char8 vendor[64];
    char8 url[256];
    char8 email[128];
    int32 flags;
};

// A 16-byte identifier, an int32 and 32 + 64 text bytes make 116.
struct PClassInfo {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
};

// PClassInfo's four fields, then flags, subcategories and three 64-byte strings, for 440 bytes.
struct PClassInfo2 {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char8 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char8 vendor[64];
    char8 version[64];
    char8 sdkVersion[64];
};

// PClassInfo2's field order, but name, vendor, version and sdkVersion hold 16-bit units. Each of
// those arrays doubles to 128 bytes, and the total becomes 696.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[32];
    char16 name[64];
    uint32 classFlags;
    char8 subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

// These small enums travel as plain int32 arguments in the bus queries and in setIoMode.
enum MediaTypes : int32 { kAudio = 0, kEvent = 1 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
// Bus flags OR together, so both bits give 3.
enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

// Three int32, the 256-byte String128 name, then busType and flags: 276 bytes.
struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;  // MIDI channels on an event bus
    String128 name;
    BusType busType;
    uint32 flags;
};

// Names one channel of one bus of a given media type.
struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;  // -1: all
};

namespace speaker {
// Each bit stands for one speaker position, and an arrangement ORs them. kStereo sets bits 0 and
// 1, giving 3; kEmpty sets none.
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = 1ull << 19;
constexpr SpeakerArrangement kStereo = (1ull << 0) | (1ull << 1);
}  // namespace speaker

enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
// Tail lengths in samples: 0 for none, all 32 bits set for an endless tail.
constexpr uint32 kNoTail = 0;
constexpr uint32 kInfiniteTail = 0xFFFFFFFFu;

// Three int32 take 12 bytes, so padding puts the double at 16 and the size at 24.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

// Padding after numChannels puts silenceFlags at 8 on every target. Bit n set marks channel n
// silent, so 5 marks channels 0 and 2. The union holds the pointer that matches the symbolic
// sample size.
struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;  // one bit per channel
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

// The flags OR together, so a pulled-down drop-frame rate carries 3.
struct FrameRate {
    uint32 framesPerSecond;
    uint32 flags;  // pull-down 1, drop 2
};

// Each Valid bit in state pairs with the fields of the same name. The first three bits describe
// the transport.
struct ProcessContext {
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18,
    };
    uint32 state;
    // The asserts fix these offsets: sampleRate 8, tempo 72, time signature 80, chord 88,
    // frameRate 96, samplesToNextClock 104, total 112.
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

// These forward declarations let ProcessData hold pointers to interfaces defined further down.
struct IParameterChanges;
struct IEventList;

// Five int32 come first, then seven pointers. With 4-byte pointers those start at 20 and end at
// 48. With 8-byte pointers padding moves them to 24 and the size to 80.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// Event payloads.
struct NoteOnEvent {
    // Two int16, two floats and two int32 make 20 bytes, the largest payload on 32-bit Windows.
    int16 channel;
    int16 pitch;
    float tuning;  // cents
    float velocity;
    int32 length;
    int32 noteId;  // -1: none
};

// noteId comes before tuning here, unlike NoteOnEvent, so the two records cannot be read through
// one struct. It is 16 bytes.
struct NoteOffEvent {
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

// size counts the bytes behind the pointer. The pointer makes the record 12 or 16 bytes, by
// pointer width.
struct DataEvent {
    uint32 size;
    uint32 type;  // 0: SysEx
    const uint8* bytes;
};

struct PolyPressureEvent {
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};

// These two are packed to four bytes on 32-bit Windows, which moves the event union to offset 20
// there.
#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(push, 4)
#endif
// Under the 4-byte packing, the double no longer forces 8-byte alignment. That lets Event's union
// start at 20 on 32-bit Windows; the record stays 16 bytes.
struct NoteExpressionValueEvent {
    uint32 typeId;
    int32 noteId;
    double value;
};

// textLen counts 16-bit units. The record is 16 bytes with packed 4-byte pointers, and 24 with
// 8-byte pointers after padding.
struct NoteExpressionTextEvent {
    uint32 typeId;
    int32 noteId;
    uint32 textLen;
    const TChar* text;
};
#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(pop)
#endif

// textLen counts the 16-bit units at text. This record and ScaleEvent are 12 or 16 bytes, by
// pointer width.
struct ChordEvent {
    int16 root;
    int16 bassNote;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};

struct ScaleEvent {
    int16 root;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};

// Four single bytes, 4 in all.
struct LegacyMIDICCOutEvent {
    uint8 controlNumber;
    int8 channel;
    int8 value;
    int8 value2;
};

// The header has busIndex at 0, sampleOffset at 4, ppqPosition at 8, flags at 16 and type at 18.
// type chooses which union member is valid.
struct Event {
    enum EventFlags : uint16 { kIsLive = 1 << 0, kUserReserved1 = 1 << 14, kUserReserved2 = 1 << 15 };
    enum EventTypes : uint16 {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        // The MIDI CC output type sits at the top of the 16-bit range, apart from the others.
        kLegacyMIDICCOutEvent = 65535,
    };
    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

// id is followed by three 256-byte String128 fields ending at 772, where stepCount sits. The
// double default follows at 776, then unitId and flags, for 792 bytes.
struct ParameterInfo {
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // With stepCount 4 there are five values, and plain 3 normalises to 3 / 4 = 0.75.
    int32 stepCount;  // 0: continuous; n: n + 1 values, normalised = plain / n
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};
// All 32 bits set means no parameter.
constexpr ParamID kNoParamId = 0xFFFFFFFFu;

constexpr UnitID kRootUnitId = 0;
// -1 marks no parent unit or no program list. kAllProgramInvalid is a separate name for the same
// value.
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
constexpr int32 kAllProgramInvalid = -1;

// Three int32 around a 256-byte name make 268 bytes.
struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

// id, name and count make 264 bytes.
struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};

// Four edges rather than a size: width is right - left. A rect at left 10 and top 20 with right
// 410 and bottom 320 is 400 by 300.
struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

// Bits ORed for restartComponent: kParamValuesChanged with kLatencyChanged is 4 | 8 = 12.
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
    kParamIDMappingChanged = 1 << 11,
};

// Controller numbers: 0-127 are the MIDI CC numbers.
enum ControllerNumbers : CtrlNumber {
    // 0-127 are the MIDI controller numbers, 128 is channel pressure and 129 pitch bend. 130 is
    // both kCountCtrlNumber, the first value past them, and kCtrlProgramChange, so values from 130
    // up lie beyond that count.
    kCtrlBankSelectMSB = 0,
    kCtrlModWheel = 1,
    kCtrlBreath = 2,
    kCtrlFoot = 4,
    kCtrlPortaTime = 5,
    kCtrlDataEntryMSB = 6,
    kCtrlVolume = 7,
    kCtrlPan = 10,
    kCtrlExpression = 11,
    kCtrlSustainOnOff = 64,
    kCtrlPortaOnOff = 65,
    kCtrlAllSoundsOff = 120,
    kCtrlResetAllCtrlers = 121,
    kCtrlAllNotesOff = 123,
    kAfterTouch = 128,  // channel pressure
    kPitchBend = 129,
    kCountCtrlNumber = 130,
    kCtrlProgramChange = 130,  // output only
    kCtrlPolyPressure = 131,
    kCtrlQuarterFrame = 132,
};

// Seek origins for IBStream::seek: the start, the current position or the end.
enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

// Fixed strings passed where the interfaces take FIDString or CString arguments.
constexpr const char* kVstAudioEffectClass = "Audio Module Class";
constexpr const char* kVstComponentControllerClass = "Component Controller Class";
constexpr const char* kVstVersionString = "VST 3.7.13";
constexpr const char* kEditorViewType = "editor";
constexpr const char* kPlatformTypeHWND = "HWND";
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// ---- interfaces (slot order is the binary contract) --------------------------------------------

struct FUnknown {
    // Slots 0-2 of every interface. Each interface below inherits them, so its own methods start
    // at slot 3 or after its base's.
    virtual tresult VST3CALL queryInterface(const TUID interfaceId, void** obj) = 0;
    virtual uint32 VST3CALL addRef() = 0;
    virtual uint32 VST3CALL release() = 0;
    // iid is static, so it takes no vtable slot and no storage in objects. These bytes are what
    // queryInterface is asked with.
    static constexpr Uid iid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

// initialize takes slot 3 and terminate slot 4; IComponent and IEditController build on both.
struct IPluginBase : FUnknown {
    virtual tresult VST3CALL initialize(FUnknown* context) = 0;
    virtual tresult VST3CALL terminate() = 0;
    static constexpr Uid iid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};

// Slots run getFactoryInfo 3, countClasses 4, getClassInfo 5, createInstance 6. IPluginFactory2
// adds slot 7 and IPluginFactory3 slots 8 and 9, so a caller holding an older interface still
// finds the first slots.
struct IPluginFactory : FUnknown {
    virtual tresult VST3CALL getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 VST3CALL countClasses() = 0;
    virtual tresult VST3CALL getClassInfo(int32 index, PClassInfo* info) = 0;
    // classId and interfaceId are raw 16-byte identifiers passed as char pointers, the form
    // sameUid compares.
    virtual tresult VST3CALL createInstance(FIDString classId, FIDString interfaceId, void** obj) = 0;
    static constexpr Uid iid = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

struct IPluginFactory2 : IPluginFactory {
    virtual tresult VST3CALL getClassInfo2(int32 index, PClassInfo2* info) = 0;
    static constexpr Uid iid = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

struct IPluginFactory3 : IPluginFactory2 {
    virtual tresult VST3CALL getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult VST3CALL setHostContext(FUnknown* context) = 0;
    static constexpr Uid iid = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

// read and write report the bytes actually moved through the out pointers. seek takes an
// IStreamSeekMode and returns the new position in result.
struct IBStream : FUnknown {
    virtual tresult VST3CALL read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult VST3CALL write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult VST3CALL seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult VST3CALL tell(int64* pos) = 0;
    static constexpr Uid iid = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};

// These follow IPluginBase's slots, from getControllerClassId at 5 to getState at 13.
struct IComponent : IPluginBase {
    virtual tresult VST3CALL getControllerClassId(TUID classId) = 0;
    virtual tresult VST3CALL setIoMode(IoMode mode) = 0;
    virtual int32 VST3CALL getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult VST3CALL getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo* bus) = 0;
    virtual tresult VST3CALL getRoutingInfo(RoutingInfo* inInfo, RoutingInfo* outInfo) = 0;
    virtual tresult VST3CALL activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult VST3CALL setActive(TBool state) = 0;
    virtual tresult VST3CALL setState(IBStream* state) = 0;
    virtual tresult VST3CALL getState(IBStream* state) = 0;
    static constexpr Uid iid = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

// This derives straight from FUnknown, so setBusArrangements is slot 3 and process slot 9.
struct IAudioProcessor : FUnknown {
    virtual tresult VST3CALL setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                                int32 numOuts) = 0;
    // At the binary level the references here and below travel as pointers, the same as what the
    // caller passes.
    virtual tresult VST3CALL getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult VST3CALL canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 VST3CALL getLatencySamples() = 0;
    virtual tresult VST3CALL setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult VST3CALL setProcessing(TBool state) = 0;
    virtual tresult VST3CALL process(ProcessData& data) = 0;
    virtual uint32 VST3CALL getTailSamples() = 0;
    static constexpr Uid iid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};

// Bits ORed to state which ProcessContext fields are needed: tempo with transport state is 64 |
// 1024 = 1088.
struct IProcessContextRequirements : FUnknown {
    enum Flags : uint32 {
        kNeedSystemTime = 1 << 0,
        kNeedContinousTimeSamples = 1 << 1,
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedCycleMusic = 1 << 4,
        kNeedSamplesToNextClock = 1 << 5,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedChord = 1 << 8,
        kNeedFrameRate = 1 << 9,
        kNeedTransportState = 1 << 10,
    };
    virtual uint32 VST3CALL getProcessContextRequirements() = 0;
    static constexpr Uid iid = makeUid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
};

// Each point pairs a sample offset with a normalised value, read by index from 0 to
// getPointCount() - 1.
struct IParamValueQueue : FUnknown {
    virtual ParamID VST3CALL getParameterId() = 0;
    virtual int32 VST3CALL getPointCount() = 0;
    virtual tresult VST3CALL getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult VST3CALL addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
    static constexpr Uid iid = makeUid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
};

// Per-parameter queues by index. addParameterData returns the queue and writes its index through
// the out reference.
struct IParameterChanges : FUnknown {
    virtual int32 VST3CALL getParameterCount() = 0;
    virtual IParamValueQueue* VST3CALL getParameterData(int32 index) = 0;
    virtual IParamValueQueue* VST3CALL addParameterData(const ParamID& id, int32& index) = 0;
    static constexpr Uid iid = makeUid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
};

// getEvent fills the caller's Event for an index; addEvent takes one to add.
struct IEventList : FUnknown {
    virtual int32 VST3CALL getEventCount() = 0;
    virtual tresult VST3CALL getEvent(int32 index, Event& e) = 0;
    virtual tresult VST3CALL addEvent(Event& e) = 0;
    static constexpr Uid iid = makeUid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};

// Calls from the plug-in to the host, with ids as ParamID and values normalised. restartComponent
// takes RestartFlags bits.
struct IComponentHandler : FUnknown {
    virtual tresult VST3CALL beginEdit(ParamID id) = 0;
    virtual tresult VST3CALL performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult VST3CALL endEdit(ParamID id) = 0;
    virtual tresult VST3CALL restartComponent(int32 flags) = 0;
    static constexpr Uid iid = makeUid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
};

struct IPlugView;

// Controller slots follow IPluginBase's: setComponentState at 5 through createView at 17.
struct IEditController : IPluginBase {
    virtual tresult VST3CALL setComponentState(IBStream* state) = 0;
    virtual tresult VST3CALL setState(IBStream* state) = 0;
    virtual tresult VST3CALL getState(IBStream* state) = 0;
    virtual int32 VST3CALL getParameterCount() = 0;
    virtual tresult VST3CALL getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    // A String128 parameter decays to a pointer to 128 UTF-16 units, the buffer the callee fills.
    virtual tresult VST3CALL getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult VST3CALL getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    virtual ParamValue VST3CALL normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue VST3CALL plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue VST3CALL getParamNormalized(ParamID id) = 0;
    virtual tresult VST3CALL setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult VST3CALL setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* VST3CALL createView(FIDString name) = 0;
    static constexpr Uid iid = makeUid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
};

// A separate interface rather than an extension of IEditController, so its slots start at 3.
struct IEditController2 : FUnknown {
    virtual tresult VST3CALL setKnobMode(int32 mode) = 0;
    virtual tresult VST3CALL openHelp(TBool onlyCheck) = 0;
    virtual tresult VST3CALL openAboutBox(TBool onlyCheck) = 0;
    static constexpr Uid iid = makeUid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);
};

// Maps a controller number on a bus and channel to a ParamID through the out reference. The number
// uses ControllerNumbers values.
struct IMidiMapping : FUnknown {
    virtual tresult VST3CALL getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                         ParamID& id) = 0;
    static constexpr Uid iid = makeUid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
};

// Programs are addressed by a list id plus an index within that list.
struct IUnitInfo : FUnknown {
    virtual int32 VST3CALL getUnitCount() = 0;
    virtual tresult VST3CALL getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 VST3CALL getProgramListCount() = 0;
    virtual tresult VST3CALL getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult VST3CALL getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult VST3CALL getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                            String128 attributeValue) = 0;
    virtual tresult VST3CALL hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult VST3CALL getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                 String128 name) = 0;
    virtual UnitID VST3CALL getSelectedUnit() = 0;
    virtual tresult VST3CALL selectUnit(UnitID unitId) = 0;
    virtual tresult VST3CALL getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                          UnitID& unitId) = 0;
    virtual tresult VST3CALL setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
    static constexpr Uid iid = makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
};

struct IUnitHandler : FUnknown {
    virtual tresult VST3CALL notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult VST3CALL notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;
    static constexpr Uid iid = makeUid(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);
};

// Values are keyed by C strings. getString's size is in bytes, so 128 UTF-16 units need 256;
// getBinary hands back a pointer and a size.
struct IAttributeList : FUnknown {
    using AttrID = const char*;
    virtual tresult VST3CALL setInt(AttrID id, int64 value) = 0;
    virtual tresult VST3CALL getInt(AttrID id, int64& value) = 0;
    virtual tresult VST3CALL setFloat(AttrID id, double value) = 0;
    virtual tresult VST3CALL getFloat(AttrID id, double& value) = 0;
    virtual tresult VST3CALL setString(AttrID id, const TChar* string) = 0;
    virtual tresult VST3CALL getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult VST3CALL setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    virtual tresult VST3CALL getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
    static constexpr Uid iid = makeUid(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
};

// A message is an id string plus an attribute list, delivered by IConnectionPoint::notify.
struct IMessage : FUnknown {
    virtual FIDString VST3CALL getMessageID() = 0;
    virtual void VST3CALL setMessageID(FIDString id) = 0;
    virtual IAttributeList* VST3CALL getAttributes() = 0;
    static constexpr Uid iid = makeUid(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
};

struct IConnectionPoint : FUnknown {
    virtual tresult VST3CALL connect(IConnectionPoint* other) = 0;
    virtual tresult VST3CALL disconnect(IConnectionPoint* other) = 0;
    virtual tresult VST3CALL notify(IMessage* message) = 0;
    static constexpr Uid iid = makeUid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
};

// Here createInstance takes TUID arrays, which decay to the same char pointers as FIDString.
struct IHostApplication : FUnknown {
    virtual tresult VST3CALL getName(String128 name) = 0;
    virtual tresult VST3CALL createInstance(TUID classId, TUID interfaceId, void** obj) = 0;
    static constexpr Uid iid = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};

struct IPlugFrame;

// Slots run isPlatformTypeSupported 3 through checkSizeConstraint 14. attached gets the native
// parent and a platform type string.
struct IPlugView : FUnknown {
    virtual tresult VST3CALL isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult VST3CALL attached(void* parent, FIDString type) = 0;
    virtual tresult VST3CALL removed() = 0;
    virtual tresult VST3CALL onWheel(float distance) = 0;
    virtual tresult VST3CALL onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult VST3CALL onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult VST3CALL getSize(ViewRect* size) = 0;
    virtual tresult VST3CALL onSize(ViewRect* newSize) = 0;
    virtual tresult VST3CALL onFocus(TBool state) = 0;
    virtual tresult VST3CALL setFrame(IPlugFrame* frame) = 0;
    virtual tresult VST3CALL canResize() = 0;
    virtual tresult VST3CALL checkSizeConstraint(ViewRect* rect) = 0;
    static constexpr Uid iid = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

// resizeView passes the view and the ViewRect it should take.
struct IPlugFrame : FUnknown {
    virtual tresult VST3CALL resizeView(IPlugView* view, ViewRect* newSize) = 0;
    static constexpr Uid iid = makeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

struct IPlugViewContentScaleSupport : FUnknown {
    virtual tresult VST3CALL setContentScaleFactor(float factor) = 0;
    static constexpr Uid iid = makeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};

// Linux: the host's event loop, reached from the IPlugFrame (or the factory's host context).
struct IEventHandler : FUnknown {
    // onFDIsSet is called with the descriptor the handler was registered for in IRunLoop.
    virtual void VST3CALL onFDIsSet(int fd) = 0;
    static constexpr Uid iid = makeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

struct ITimerHandler : FUnknown {
    virtual void VST3CALL onTimer() = 0;
    static constexpr Uid iid = makeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

// Handlers are registered per descriptor or per millisecond interval and removed by pointer.
struct IRunLoop : FUnknown {
    virtual tresult VST3CALL registerEventHandler(IEventHandler* handler, int fd) = 0;
    virtual tresult VST3CALL unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult VST3CALL registerTimer(ITimerHandler* handler, uint64 milliseconds) = 0;
    virtual tresult VST3CALL unregisterTimer(ITimerHandler* handler) = 0;
    static constexpr Uid iid = makeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};

// Module entry points.
using GetFactoryProc = IPluginFactory*(VST3CALL*)();
using ModuleEntryProc = bool (*)(void* libraryHandle);  // Linux
using ModuleExitProc = bool (*)();                      // Linux
using InitDllProc = bool(VST3CALL*)();                  // Windows
using ExitDllProc = bool(VST3CALL*)();                  // Windows

// ---- the layout the host and the plug-in must agree on -----------------------------------------

#if defined(_WIN32) && !defined(_WIN64)
constexpr bool kNarrow = true;  // 32-bit Windows: four-byte pointers
#else
// True only for 32-bit Windows. The asserts below use it to choose between the 4-byte and 8-byte
// pointer layouts.
constexpr bool kNarrow = false;
#endif
// Ties kNarrow to the real pointer size, so a mismatch fails here before the layout checks.
static_assert(sizeof(void*) == (kNarrow ? 4 : 8), "pointer width matches the platform");
static_assert(sizeof(char16) == 2, "UTF-16 code units");
// Every size and offset below follows from field widths and alignment, so any mismatch stops the
// build.
static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo");
static_assert(sizeof(PClassInfo) == 116, "PClassInfo");
static_assert(sizeof(PClassInfo2) == 440, "PClassInfo2");
static_assert(sizeof(PClassInfoW) == 696, "PClassInfoW");
static_assert(sizeof(BusInfo) == 276, "BusInfo");
static_assert(sizeof(RoutingInfo) == 12, "RoutingInfo");
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16, "ProcessSetup");
// 24 on both widths: silenceFlags aligns to 8, and on 32-bit Windows the 4-byte pointer at 16 is
// padded out to 24.
static_assert(sizeof(AudioBusBuffers) == 24, "AudioBusBuffers");
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8, "AudioBusBuffers silence flags");
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16, "AudioBusBuffers channels");
static_assert(sizeof(ProcessData) == (kNarrow ? 48 : 80), "ProcessData");
static_assert(offsetof(ProcessData, inputs) == (kNarrow ? 20 : 24), "ProcessData inputs");
static_assert(offsetof(ProcessData, outputs) == (kNarrow ? 24 : 32), "ProcessData outputs");
static_assert(offsetof(ProcessData, inputParameterChanges) == (kNarrow ? 28 : 40), "ProcessData changes");
static_assert(offsetof(ProcessData, inputEvents) == (kNarrow ? 36 : 56), "ProcessData events");
static_assert(offsetof(ProcessData, processContext) == (kNarrow ? 44 : 72), "ProcessData context");
static_assert(sizeof(ProcessContext) == 112, "ProcessContext");
static_assert(offsetof(ProcessContext, sampleRate) == 8, "ProcessContext sampleRate");
static_assert(offsetof(ProcessContext, tempo) == 72, "ProcessContext tempo");
static_assert(offsetof(ProcessContext, timeSigNumerator) == 80, "ProcessContext time signature");
static_assert(offsetof(ProcessContext, chord) == 88, "ProcessContext chord");
static_assert(offsetof(ProcessContext, frameRate) == 96, "ProcessContext frame rate");
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104, "ProcessContext clock");
static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16, "note events");
static_assert(sizeof(DataEvent) == (kNarrow ? 12 : 16), "DataEvent");
static_assert(sizeof(PolyPressureEvent) == 12, "PolyPressureEvent");
static_assert(sizeof(NoteExpressionValueEvent) == 16, "NoteExpressionValueEvent");
static_assert(sizeof(NoteExpressionTextEvent) == (kNarrow ? 16 : 24), "NoteExpressionTextEvent");
static_assert(sizeof(ChordEvent) == (kNarrow ? 12 : 16) && sizeof(ScaleEvent) == (kNarrow ? 12 : 16),
              "chord and scale events");
static_assert(sizeof(LegacyMIDICCOutEvent) == 4, "LegacyMIDICCOutEvent");
// The union starts at 20 or 24 and holds at most 20 or 24 bytes, giving 40 or 48.
static_assert(sizeof(Event) == (kNarrow ? 40 : 48), "Event");
static_assert(offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16 && offsetof(Event, type) == 18,
              "Event header");
// Offset 20 depends on the 4-byte packing above; 8-byte alignment would push the union to 24.
static_assert(offsetof(Event, noteOn) == (kNarrow ? 20 : 24), "Event union");
static_assert(sizeof(ParameterInfo) == 792, "ParameterInfo");
static_assert(offsetof(ParameterInfo, stepCount) == 772, "ParameterInfo stepCount");
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776, "ParameterInfo default");
static_assert(sizeof(UnitInfo) == 268, "UnitInfo");
static_assert(sizeof(ProgramListInfo) == 264, "ProgramListInfo");
static_assert(sizeof(ViewRect) == 16, "ViewRect");
static_assert(sizeof(Uid) == 16, "identifiers are 16 bytes");
// One known identifier in each platform's byte order; FUnknown's bytes are the same on both.
#if defined(_WIN32)
static_assert(IComponent::iid == Uid{{'\x31', '\xFF', '\x31', '\xE8', '\xD5', '\xF2', '\x01', '\x43', '\x92', '\x8E',
                                      '\xBB', '\xEE', '\x25', '\x69', '\x78', '\x02'}},
              "COM GUID layout");
#else
// Pins one identifier's bytes in each platform's order, so a change to makeUid's ordering fails
// the build.
static_assert(IComponent::iid == Uid{{'\xE8', '\x31', '\xFF', '\x31', '\xF2', '\xD5', '\x43', '\x01', '\x92', '\x8E',
                                      '\xBB', '\xEE', '\x25', '\x69', '\x78', '\x02'}},
              "words in big-endian order");
#endif
// FUnknown's first two words are zero, and the last two come out big-endian on both platforms, so
// one assert serves both.
static_assert(FUnknown::iid == Uid{{0, 0, 0, 0, 0, 0, 0, 0, '\xC0', 0, 0, 0, 0, 0, 0, '\x46'}}, "IUnknown");

}  // namespace vst3
