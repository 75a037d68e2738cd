// frame/clap/ClapAbi.h: the CLAP binary interface as plain C records and named constants, written
// from the published binary layout (version 1.2). Shared by the plug-in side and our host tools.
// Only what Quorvelan and its test host use is here; every record that crosses the boundary has
// its size and field offsets checked for 64-bit targets and for both 32-bit ABIs (Windows aligns
// doubles and 64-bit integers to 8 inside records, the System V i386 ABI to 4).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// Every function pointer in these records is declared with this calling convention. On 32-bit
// Windows it makes both sides use __cdecl even if a compiler's default differs; elsewhere it
// expands to nothing.
#define CLAPCALL __cdecl
#else
#define CLAPCALL
#endif

namespace clap {

using Id = std::uint32_t;
// The all-ones 32-bit value marks the absence of an id, as in an audio port's inPlacePair when the
// port shares its buffer with none.
constexpr Id kInvalidId = 0xFFFFFFFFu;

// Both sizes are byte counts of char arrays embedded in records. Changing either moves every later
// field, and the layout checks at the end would then fail.
constexpr std::uint32_t kNameSize = 256;   // display names, NUL included
constexpr std::uint32_t kPathSize = 1024;  // module paths such as a parameter's group

// Three 32-bit fields with no padding make 12 bytes on every target. That is why records starting
// with a Version put their first pointer at 16 on 64-bit targets (padding up to 8) and at 12 on
// 32-bit ones.
struct Version {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t revision;
};
// The version this layer was written against.
constexpr Version kVersion = {1, 2, 10};
// 0.x were drafts; any 1.x peer speaks the same binary interface.
constexpr bool isCompatible(const Version& v) {
    // Only the major number is read: {1, 0, 0} and {1, 9, 3} pass, {0, 9, 0} fails; minor and
    // revision never matter here.
    return v.major >= 1;
}

// ---- Entry and factory -------------------------------------------------------------------

struct PluginEntry {
    Version clapVersion;
    // init receives the path of the loaded library and returns false to refuse loading; deinit
    // takes no arguments.
    bool(CLAPCALL* init)(const char* pluginPath);
    void(CLAPCALL* deinit)();
    // Takes one of the factory id strings and returns an untyped pointer that the caller casts to
    // the matching record, a PluginFactory for kPluginFactoryId.
    const void*(CLAPCALL* getFactory)(const char* factoryId);
};
// The one symbol a plug-in library exports: a data record, not a function.
constexpr const char* kEntrySymbol = "clap_entry";

// The string handed to PluginEntry.getFactory to obtain a PluginFactory.
constexpr const char* kPluginFactoryId = "clap.plugin-factory";

// On 64-bit targets the Version fills 0-12, padding reaches 16, and nine 8-byte pointers end at
// 88; on 32-bit targets the pointers start at 12 and end at 48, which the checks below confirm.
struct PluginDescriptor {
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    const char* const* features;  // null-terminated
};

// Declared ahead because PluginFactory's function pointers name both records before their
// definitions further down.
struct Host;
struct Plugin;

// getPluginDescriptor takes an index below getPluginCount's result; createPlugin takes the
// descriptor's id string and the host record the new instance will call back through.
struct PluginFactory {
    std::uint32_t(CLAPCALL* getPluginCount)(const PluginFactory* factory);
    const PluginDescriptor*(CLAPCALL* getPluginDescriptor)(const PluginFactory* factory, std::uint32_t index);
    const Plugin*(CLAPCALL* createPlugin)(const PluginFactory* factory, const Host* host, const char* pluginId);
};

// ---- Events ------------------------------------------------------------------------------

constexpr std::uint16_t kCoreEventSpace = 0;

// Bits of EventHeader.flags; the adapter's header helper writes 0, so its outgoing events carry
// neither bit.
enum EventFlags : std::uint32_t {
    kEventIsLive = 1u << 0,
    kEventDontRecord = 1u << 1,
};

// Values of EventHeader.type within the core space only: a reader checks spaceId first, as the
// adapter's translate does, since another space may reuse these numbers.
enum EventType : std::uint16_t {
    kEventNoteOn = 0,
    kEventNoteOff = 1,
    kEventNoteChoke = 2,
    kEventNoteEnd = 3,
    kEventNoteExpression = 4,
    kEventParamValue = 5,
    kEventParamMod = 6,
    kEventParamGestureBegin = 7,
    kEventParamGestureEnd = 8,
    kEventTransport = 9,
    kEventMidi = 10,
    kEventMidiSysex = 11,
    kEventMidi2 = 12,
};

// Every event starts with this header, and size counts the whole event, header included: an
// EventNote on a 64-bit target reports 40. Readers compare size with the record they are about to
// cast to before reading past these 16 bytes.
struct EventHeader {
    std::uint32_t size;  // of the whole event
    std::uint32_t time;  // frame offset inside the block
    std::uint16_t spaceId;
    std::uint16_t type;
    std::uint32_t flags;
};

// Serves note-on, note-off, choke and end alike, told apart by header.type. The three 16-bit
// fields end at 26, so velocity sits at 32 where doubles align to 8, or at 28 on i386: 40 or 36
// bytes.
struct EventNote {
    EventHeader header;
    std::int32_t noteId;  // -1 when the host gives none
    std::int16_t portIndex;
    std::int16_t channel;  // 0-15, -1 wildcard
    std::int16_t key;      // 0-127, -1 wildcard
    double velocity;       // 0-1
};

// value is in the parameter's plain range, as ParamInfo's minValue and maxValue give it. The
// adapter sends -1 in noteId, portIndex, channel and key to address the parameter as a whole.
struct EventParamValue {
    EventHeader header;
    Id paramId;
    void* cookie;
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double value;
};

// The same fields and layout as EventParamValue with amount where value sits; a layout check below
// pins both the size and that offset.
struct EventParamMod {
    EventHeader header;
    Id paramId;
    void* cookie;
    std::int32_t noteId;
    std::int16_t portIndex;
    std::int16_t channel;
    std::int16_t key;
    double amount;
};

// Only the header and a 32-bit id: 20 bytes, with no padding because no field is wider than 4.
struct EventParamGesture {
    EventHeader header;
    Id paramId;
};

// Bits of EventTransport.flags telling which groups of its fields the host filled in.
enum TransportFlags : std::uint32_t {
    kTransportHasTempo = 1u << 0,
    kTransportHasBeatsTimeline = 1u << 1,
    kTransportHasSecondsTimeline = 1u << 2,
    kTransportHasTimeSignature = 1u << 3,
    kTransportIsPlaying = 1u << 4,
    kTransportIsRecording = 1u << 5,
    kTransportIsLoopActive = 1u << 6,
    kTransportIsWithinPreRoll = 1u << 7,
};

// Quorvelan follows no transport; the record is here because clap_process points at one.
struct EventTransport {
    EventHeader header;
    std::uint32_t flags;
    // Beat 3.5, for instance, is 3.5 × 2^31 = 7516192768, past any 32-bit range, hence the 64-bit
    // fields.
    std::int64_t songPosBeats;    // fixed point, 2^31 per beat
    std::int64_t songPosSeconds;  // fixed point, 2^31 per second
    double tempo;
    double tempoInc;
    std::int64_t loopStartBeats;
    std::int64_t loopEndBeats;
    std::int64_t loopStartSeconds;
    std::int64_t loopEndSeconds;
    std::int64_t barStart;
    // On 64-bit targets and 32-bit Windows the first 64-bit field sits at 24 and barNumber lands
    // at 96 (104 bytes in all); i386 aligns those fields to 4, giving 20, 92 and 100.
    std::int32_t barNumber;
    std::uint16_t tsigNum;
    std::uint16_t tsigDenom;
};

// data is one short MIDI message, a status byte then two data bytes. portIndex ends at 18, the
// three bytes end at 21, and the size rounds up to 24 for the header's 4-byte alignment.
struct EventMidi {
    EventHeader header;
    std::uint16_t portIndex;
    std::uint8_t data[3];
};

struct EventMidiSysex {
    EventHeader header;
    std::uint16_t portIndex;
    const std::uint8_t* buffer;  // valid for the call only
    // Counts the bytes at buffer.
    std::uint32_t size;
};

// The host's list: ctx is the host's own pointer, size gives the count and get takes an index
// below it. The adapter still checks each returned pointer for null.
struct InputEvents {
    void* ctx;
    std::uint32_t(CLAPCALL* size)(const InputEvents* list);
    const EventHeader*(CLAPCALL* get)(const InputEvents* list, std::uint32_t index);
};

struct OutputEvents {
    void* ctx;
    // The host copies the event; false when it did not queue it.
    bool(CLAPCALL* tryPush)(const OutputEvents* list, const EventHeader* event);
};

// ---- Processing --------------------------------------------------------------------------

struct AudioBuffer {
    // Holds channelCount channel pointers, each framesCount samples long, in one of the two
    // arrays; the adapter reads data32 only and treats a null data32 as no buffer.
    float** data32;
    double** data64;
    std::uint32_t channelCount;
    std::uint32_t latency;
    // One bit per channel, bit 0 for the first.
    std::uint64_t constantMask;
};

// Handed to process once per block. Every buffer holds framesCount samples per channel, and each
// event's time is an offset into that block.
struct Process {
    std::int64_t steadyTime;  // -1 when unknown
    std::uint32_t framesCount;
    const EventTransport* transport;
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    std::uint32_t audioInputsCount;
    std::uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

// The value of Plugin.process: the adapter answers kProcessError when inactive or given no record,
// and kProcessContinue after rendering.
enum ProcessStatus : std::int32_t {
    kProcessError = 0,
    kProcessContinue = 1,
    kProcessContinueIfNotQuiet = 2,
    kProcessTail = 3,
    kProcessSleep = 4,
};

// ---- Plug-in and host --------------------------------------------------------------------

struct Plugin {
    // desc points at the descriptor the instance came from, and pluginData belongs to the plug-in.
    // The adapter stores itself there so each static entry point can find its object from the
    // record it receives.
    const PluginDescriptor* desc;
    void* pluginData;
    // Every function takes the record itself as its first argument: it is the only way back to the
    // instance.
    bool(CLAPCALL* init)(const Plugin* plugin);
    void(CLAPCALL* destroy)(const Plugin* plugin);
    // Sample rate, then the smallest and largest frame counts the host will pass to process; the
    // adapter uses only the largest.
    bool(CLAPCALL* activate)(const Plugin* plugin, double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void(CLAPCALL* deactivate)(const Plugin* plugin);
    bool(CLAPCALL* startProcessing)(const Plugin* plugin);
    void(CLAPCALL* stopProcessing)(const Plugin* plugin);
    void(CLAPCALL* reset)(const Plugin* plugin);
    std::int32_t(CLAPCALL* process)(const Plugin* plugin, const Process* process);
    const void*(CLAPCALL* getExtension)(const Plugin* plugin, const char* id);
    void(CLAPCALL* onMainThread)(const Plugin* plugin);
};

// The host's record, given to createPlugin. hostData belongs to the host; the three request
// functions ask for a restart, a process call or a callback on the main thread.
struct Host {
    Version clapVersion;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns the host's table for one of the extension ids below, or null; the adapter checks for
    // null before each use of such a table.
    const void*(CLAPCALL* getExtension)(const Host* host, const char* extensionId);
    void(CLAPCALL* requestRestart)(const Host* host);
    void(CLAPCALL* requestProcess)(const Host* host);
    void(CLAPCALL* requestCallback)(const Host* host);
};

// ---- Extension ids -----------------------------------------------------------------------

constexpr const char* kExtAudioPorts = "clap.audio-ports";
// The adapter matches these strings by content with strcmp, so a peer's own copy of the same text
// is found.
constexpr const char* kExtNotePorts = "clap.note-ports";
constexpr const char* kExtParams = "clap.params";
constexpr const char* kExtState = "clap.state";
constexpr const char* kExtLatency = "clap.latency";
constexpr const char* kExtTail = "clap.tail";
constexpr const char* kExtRender = "clap.render";
constexpr const char* kExtGui = "clap.gui";
constexpr const char* kExtTimerSupport = "clap.timer-support";
constexpr const char* kExtVoiceInfo = "clap.voice-info";
constexpr const char* kExtThreadCheck = "clap.thread-check";
constexpr const char* kExtLog = "clap.log";

// ---- audio-ports -------------------------------------------------------------------------

enum AudioPortFlags : std::uint32_t {
    // Bits of AudioPortInfo.flags; the adapter sets only kAudioPortIsMain, and only on its output.
    kAudioPortIsMain = 1u << 0,
    kAudioPortSupports64Bits = 1u << 1,
    kAudioPortPrefers64Bits = 1u << 2,
    kAudioPortRequiresCommonSampleSize = 1u << 3,
};
// Values for AudioPortInfo.portType.
constexpr const char* kPortMono = "mono";
constexpr const char* kPortStereo = "stereo";

// name runs from 4 to 260, so flags and channelCount sit at 260 and 264 everywhere. portType then
// aligns to 8 on 64-bit targets (272) but only to 4 on 32-bit ones (268): 288 or 276 bytes.
struct AudioPortInfo {
    Id id;
    char name[kNameSize];
    std::uint32_t flags;
    std::uint32_t channelCount;
    const char* portType;
    // The id of an opposite-direction port that may share this port's buffer, or kInvalidId for
    // none.
    Id inPlacePair;
};

// isInput picks the direction; get fills info for an index below count's result for that
// direction.
struct PluginAudioPorts {
    std::uint32_t(CLAPCALL* count)(const Plugin* plugin, bool isInput);
    bool(CLAPCALL* get)(const Plugin* plugin, std::uint32_t index, bool isInput, AudioPortInfo* info);
};

enum AudioPortsRescanFlags : std::uint32_t {
    kAudioPortsRescanNames = 1u << 0,
    kAudioPortsRescanFlags = 1u << 1,
    kAudioPortsRescanChannelCount = 1u << 2,
    kAudioPortsRescanPortType = 1u << 3,
    kAudioPortsRescanInPlacePair = 1u << 4,
    kAudioPortsRescanList = 1u << 5,
};

struct HostAudioPorts {
    bool(CLAPCALL* isRescanFlagSupported)(const Host* host, std::uint32_t flag);
    void(CLAPCALL* rescan)(const Host* host, std::uint32_t flags);
};

// ---- note-ports --------------------------------------------------------------------------

enum NoteDialect : std::uint32_t {
    // Bits combined in NotePortInfo.supportedDialects; preferredDialect holds one of them.
    kNoteDialectClap = 1u << 0,
    kNoteDialectMidi = 1u << 1,
    kNoteDialectMidiMpe = 1u << 2,
    kNoteDialectMidi2 = 1u << 3,
};

// Three 32-bit fields, then the name at 12: 12 + 256 = 268 bytes on every target.
struct NotePortInfo {
    Id id;
    std::uint32_t supportedDialects;
    std::uint32_t preferredDialect;
    char name[kNameSize];
};

struct PluginNotePorts {
    std::uint32_t(CLAPCALL* count)(const Plugin* plugin, bool isInput);
    bool(CLAPCALL* get)(const Plugin* plugin, std::uint32_t index, bool isInput, NotePortInfo* info);
};

enum NotePortsRescanFlags : std::uint32_t {
    kNotePortsRescanAll = 1u << 0,
    kNotePortsRescanNames = 1u << 1,
};

struct HostNotePorts {
    std::uint32_t(CLAPCALL* supportedDialects)(const Host* host);
    void(CLAPCALL* rescan)(const Host* host, std::uint32_t flags);
};

// ---- params ------------------------------------------------------------------------------

enum ParamInfoFlags : std::uint32_t {
    // Bits of ParamInfo.flags, combined with |.
    kParamIsStepped = 1u << 0,
    kParamIsPeriodic = 1u << 1,
    kParamIsHidden = 1u << 2,
    kParamIsReadonly = 1u << 3,
    kParamIsBypass = 1u << 4,
    kParamIsAutomatable = 1u << 5,
    kParamIsAutomatablePerNoteId = 1u << 6,
    kParamIsAutomatablePerKey = 1u << 7,
    kParamIsAutomatablePerChannel = 1u << 8,
    kParamIsAutomatablePerPort = 1u << 9,
    kParamIsModulatable = 1u << 10,
    kParamIsModulatablePerNoteId = 1u << 11,
    kParamIsModulatablePerKey = 1u << 12,
    kParamIsModulatablePerChannel = 1u << 13,
    kParamIsModulatablePerPort = 1u << 14,
    kParamRequiresProcess = 1u << 15,
    kParamIsEnum = 1u << 16,
};

// id and flags take 8 bytes, and cookie is a pointer at 8. name follows at 16 or 12, module at 272
// or 268, and the three doubles start at 1296, or at 1292 on i386 where nothing pads them up to 8.
struct ParamInfo {
    Id id;
    std::uint32_t flags;
    void* cookie;
    char name[kNameSize];
    char module[kPathSize];
    // The plain range; getValue, the text conversions and parameter events all carry values in it.
    double minValue;
    double maxValue;
    double defaultValue;
};

// getInfo takes an index below count; getValue, valueToText and textToValue take the id that
// getInfo reported.
struct PluginParams {
    std::uint32_t(CLAPCALL* count)(const Plugin* plugin);
    bool(CLAPCALL* getInfo)(const Plugin* plugin, std::uint32_t paramIndex, ParamInfo* info);
    bool(CLAPCALL* getValue)(const Plugin* plugin, Id paramId, double* value);
    bool(CLAPCALL* valueToText)(const Plugin* plugin, Id paramId, double value, char* out, std::uint32_t capacity);
    bool(CLAPCALL* textToValue)(const Plugin* plugin, Id paramId, const char* text, double* value);
    // Audio thread when active, else main; never at the same time as process.
    void(CLAPCALL* flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

// Flags for HostParams.rescan; after a state load or a program change the adapter passes values
// and text together.
enum ParamRescanFlags : std::uint32_t {
    kParamRescanValues = 1u << 0,
    kParamRescanText = 1u << 1,
    kParamRescanInfo = 1u << 2,
    kParamRescanAll = 1u << 3,
};

enum ParamClearFlags : std::uint32_t {
    kParamClearAll = 1u << 0,
    kParamClearAutomations = 1u << 1,
    kParamClearModulations = 1u << 2,
};

// The adapter calls requestFlush after each editor edit, so the host calls PluginParams.flush,
// where queued edits go out as events.
struct HostParams {
    void(CLAPCALL* rescan)(const Host* host, std::uint32_t flags);
    void(CLAPCALL* clear)(const Host* host, Id paramId, std::uint32_t flags);
    void(CLAPCALL* requestFlush)(const Host* host);
};

// ---- state -------------------------------------------------------------------------------

struct InputStream {
    // ctx belongs to the stream's owner; the plug-in passes it through untouched.
    void* ctx;
    // Bytes read; 0 at the end, -1 on error. May return fewer than asked.
    std::int64_t(CLAPCALL* read)(const InputStream* stream, void* buffer, std::uint64_t size);
};

struct OutputStream {
    void* ctx;
    // Bytes written; -1 on error. May write fewer than asked.
    std::int64_t(CLAPCALL* write)(const OutputStream* stream, const void* buffer, std::uint64_t size);
};

// save writes the plug-in's state to the stream and load reads it back; each returns false when it
// fails.
struct PluginState {
    bool(CLAPCALL* save)(const Plugin* plugin, const OutputStream* stream);
    bool(CLAPCALL* load)(const Plugin* plugin, const InputStream* stream);
};

// The adapter calls markDirty after a program change, which moves no parameter through the host.
struct HostState {
    void(CLAPCALL* markDirty)(const Host* host);
};

// ---- latency, tail, render ---------------------------------------------------------------

struct PluginLatency {
    // Latency in samples; the adapter reports its instrument's latency, never below 0.
    std::uint32_t(CLAPCALL* get)(const Plugin* plugin);
};
struct HostLatency {
    void(CLAPCALL* changed)(const Host* host);
};

// Tails of this length or longer never end.
constexpr std::uint32_t kTailInfinite = 0x7FFFFFFFu;
// Tail length in samples; the adapter reports its instrument's tail frames, never below 0.
struct PluginTail {
    std::uint32_t(CLAPCALL* get)(const Plugin* plugin);
};
struct HostTail {
    void(CLAPCALL* changed)(const Host* host);
};

// Render modes, as the interface names them.
constexpr std::int32_t CLAP_RENDER_REALTIME = 0;
constexpr std::int32_t CLAP_RENDER_OFFLINE = 1;
// set takes CLAP_RENDER_REALTIME or CLAP_RENDER_OFFLINE; the adapter returns false for any other
// number.
struct PluginRender {
    bool(CLAPCALL* hasHardRealtimeRequirement)(const Plugin* plugin);
    bool(CLAPCALL* set)(const Plugin* plugin, std::int32_t mode);
};

// ---- gui ---------------------------------------------------------------------------------

constexpr const char* kWindowApiWin32 = "win32";
// Values for Window.api and for the api strings in PluginGui.
constexpr const char* kWindowApiX11 = "x11";
constexpr const char* kWindowApiWayland = "wayland";
constexpr const char* kWindowApiCocoa = "cocoa";

// api says which union member holds the handle: x11 is an integer window id, the others are
// pointers. The union is pointer-sized, so the handle sits at 8 or 4 and the record is 16 or 8
// bytes.
struct Window {
    const char* api;
    union {
        void* cocoa;
        void* uikit;
        unsigned long x11;  // an X11 Window id
        void* win32;        // an HWND
        void* ptr;
    };
};

// Three bools fill bytes 0 to 2, and one padding byte puts aspectRatioWidth at 4: 12 bytes on
// every target.
struct GuiResizeHints {
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    std::uint32_t aspectRatioWidth;
    std::uint32_t aspectRatioHeight;
};

// Fifteen function pointers: 120 bytes on 64-bit targets, 60 on 32-bit ones. setScale is the fifth
// (at 32 or 16) and hide the last (at 112 or 56).
struct PluginGui {
    bool(CLAPCALL* isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
    bool(CLAPCALL* getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
    bool(CLAPCALL* create)(const Plugin* plugin, const char* api, bool isFloating);
    void(CLAPCALL* destroy)(const Plugin* plugin);
    bool(CLAPCALL* setScale)(const Plugin* plugin, double scale);
    bool(CLAPCALL* getSize)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool(CLAPCALL* canResize)(const Plugin* plugin);
    bool(CLAPCALL* getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
    bool(CLAPCALL* adjustSize)(const Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    bool(CLAPCALL* setSize)(const Plugin* plugin, std::uint32_t width, std::uint32_t height);
    bool(CLAPCALL* setParent)(const Plugin* plugin, const Window* window);
    bool(CLAPCALL* setTransient)(const Plugin* plugin, const Window* window);
    void(CLAPCALL* suggestTitle)(const Plugin* plugin, const char* title);
    bool(CLAPCALL* show)(const Plugin* plugin);
    bool(CLAPCALL* hide)(const Plugin* plugin);
};

struct HostGui {
    void(CLAPCALL* resizeHintsChanged)(const Host* host);
    bool(CLAPCALL* requestResize)(const Host* host, std::uint32_t width, std::uint32_t height);
    bool(CLAPCALL* requestShow)(const Host* host);
    bool(CLAPCALL* requestHide)(const Host* host);
    void(CLAPCALL* closed)(const Host* host, bool wasDestroyed);
};

// ---- timer-support, thread-check, voice-info, log ----------------------------------------

struct PluginTimerSupport {
    void(CLAPCALL* onTimer)(const Plugin* plugin, Id timerId);
};
// registerTimer writes the new timer's id through timerId; PluginTimerSupport.onTimer later
// receives that same id.
struct HostTimerSupport {
    bool(CLAPCALL* registerTimer)(const Host* host, std::uint32_t periodMs, Id* timerId);
    bool(CLAPCALL* unregisterTimer)(const Host* host, Id timerId);
};

// Lets the plug-in ask which thread it is on. The adapter needs a main-thread yes and an
// audio-thread no before doing main-thread work directly.
struct HostThreadCheck {
    bool(CLAPCALL* isMainThread)(const Host* host);
    bool(CLAPCALL* isAudioThread)(const Host* host);
};

// The enum's 64-bit underlying type matches VoiceInfo.flags.
enum VoiceInfoFlags : std::uint64_t {
    kVoiceInfoSupportsOverlappingNotes = 1u << 0,
};
// Two 32-bit counts, then the 64-bit flags at 8: 16 bytes on every target, since the offset is 8
// whether 64-bit fields align to 8 or 4.
struct VoiceInfo {
    std::uint32_t voiceCount;
    std::uint32_t voiceCapacity;
    std::uint64_t flags;
};
struct PluginVoiceInfo {
    bool(CLAPCALL* get)(const Plugin* plugin, VoiceInfo* info);
};
struct HostVoiceInfo {
    void(CLAPCALL* changed)(const Host* host);
};

// Values for HostLog.log's severity argument.
enum LogSeverity : std::int32_t {
    kLogDebug = 0,
    kLogInfo = 1,
    kLogWarning = 2,
    kLogError = 3,
    kLogFatal = 4,
    kLogHostMisbehaving = 5,
    kLogPluginMisbehaving = 6,
};
struct HostLog {
    void(CLAPCALL* log)(const Host* host, std::int32_t severity, const char* message);
};

// ---- Layout checks -----------------------------------------------------------------------
// Every record the two sides share, against the natural C layout each target's compiler gives
// the published definitions. A mismatch here means a host would read our fields at the wrong
// places.

namespace layout {
// True on targets with 8-byte pointers, where every ABI here also aligns 64-bit fields to 8.
constexpr bool k64 = sizeof(void*) == 8;
// 32-bit Windows aligns doubles and 64-bit integers to 8 inside records, as 64-bit targets do;
// the System V i386 ABI aligns them to 4.
#if defined(_WIN32)
constexpr bool kWide8 = true;
#else
// Outside Windows, wide fields align to 8 only where pointers are 8 bytes, so i386 gets false.
constexpr bool kWide8 = k64;
#endif
// For records where only pointer size matters: p(40, 24) is 40 with 8-byte pointers and 24
// otherwise.
constexpr std::size_t p(std::size_t at64, std::size_t at32) {
    return k64 ? at64 : at32;
}
// Offsets that differ between the two 32-bit ABIs: at64, at Windows 32-bit, at i386.
constexpr std::size_t w(std::size_t at64, std::size_t atWin32, std::size_t atI386) {
    // w(56, 48, 44) gives 56 on 64-bit targets, 48 on 32-bit Windows and 44 on i386.
    return k64 ? at64 : (kWide8 ? atWin32 : atI386);
}
}  // namespace layout

static_assert(sizeof(Version) == 12, "clap_version");
// Version 12, padding to 16, then three pointers at 16, 24 and 32: 40 bytes. On 32-bit targets
// they sit at 12, 16 and 20: 24 bytes.
static_assert(sizeof(PluginEntry) == layout::p(40, 24), "clap_plugin_entry");
static_assert(offsetof(PluginEntry, init) == layout::p(16, 12), "clap_plugin_entry.init");
static_assert(offsetof(PluginEntry, getFactory) == layout::p(32, 20), "clap_plugin_entry.get_factory");
static_assert(sizeof(PluginFactory) == layout::p(24, 12), "clap_plugin_factory");
static_assert(sizeof(PluginDescriptor) == layout::p(88, 48), "clap_plugin_descriptor");
static_assert(offsetof(PluginDescriptor, id) == layout::p(16, 12), "clap_plugin_descriptor.id");
static_assert(offsetof(PluginDescriptor, features) == layout::p(80, 44), "clap_plugin_descriptor.features");

static_assert(sizeof(EventHeader) == 16, "clap_event_header");
static_assert(offsetof(EventHeader, spaceId) == 8 && offsetof(EventHeader, type) == 10 &&
                  offsetof(EventHeader, flags) == 12,
              "clap_event_header fields");
// 26 bytes of header and addressing, then velocity aligned to 32 (40 bytes) or to 28 on i386 (36
// bytes).
static_assert(sizeof(EventNote) == layout::w(40, 40, 36), "clap_event_note");
static_assert(offsetof(EventNote, noteId) == 16 && offsetof(EventNote, portIndex) == 20 &&
                  offsetof(EventNote, channel) == 22 && offsetof(EventNote, key) == 24,
              "clap_event_note addressing");
static_assert(offsetof(EventNote, velocity) == layout::w(32, 32, 28), "clap_event_note.velocity");
// The fields end at 42 on 64-bit targets, so value aligns to 48 (56 bytes). On 32-bit targets they
// end at 34: Windows pads value to 40 (48 bytes), i386 only to 36 (44 bytes).
static_assert(sizeof(EventParamValue) == layout::w(56, 48, 44), "clap_event_param_value");
static_assert(offsetof(EventParamValue, paramId) == 16, "clap_event_param_value.param_id");
static_assert(offsetof(EventParamValue, cookie) == layout::p(24, 20), "clap_event_param_value.cookie");
static_assert(offsetof(EventParamValue, noteId) == layout::p(32, 24), "clap_event_param_value.note_id");
static_assert(offsetof(EventParamValue, key) == layout::p(40, 32), "clap_event_param_value.key");
static_assert(offsetof(EventParamValue, value) == layout::w(48, 40, 36), "clap_event_param_value.value");
static_assert(sizeof(EventParamMod) == sizeof(EventParamValue) &&
                  offsetof(EventParamMod, amount) == offsetof(EventParamValue, value),
              "clap_event_param_mod");
static_assert(sizeof(EventParamGesture) == 20, "clap_event_param_gesture");
static_assert(sizeof(EventTransport) == layout::w(104, 104, 100), "clap_event_transport");
static_assert(offsetof(EventTransport, songPosBeats) == layout::w(24, 24, 20), "clap_event_transport.song_pos_beats");
static_assert(offsetof(EventTransport, barNumber) == layout::w(96, 96, 92), "clap_event_transport.bar_number");
static_assert(sizeof(EventMidi) == 24 && offsetof(EventMidi, data) == 18, "clap_event_midi");
static_assert(sizeof(EventMidiSysex) == layout::p(40, 28), "clap_event_midi_sysex");
static_assert(offsetof(EventMidiSysex, size) == layout::p(32, 24), "clap_event_midi_sysex.size");
static_assert(sizeof(InputEvents) == layout::p(24, 12), "clap_input_events");
static_assert(sizeof(OutputEvents) == layout::p(16, 8), "clap_output_events");

static_assert(sizeof(AudioBuffer) == layout::p(32, 24), "clap_audio_buffer");
static_assert(offsetof(AudioBuffer, channelCount) == layout::p(16, 8), "clap_audio_buffer.channel_count");
static_assert(offsetof(AudioBuffer, constantMask) == layout::p(24, 16), "clap_audio_buffer.constant_mask");
// 32-bit: steadyTime 0-8, framesCount 8, then six 4-byte pointers and counts from 12, outEvents at
// 36: 40 bytes.
static_assert(sizeof(Process) == layout::p(64, 40), "clap_process");
static_assert(offsetof(Process, framesCount) == 8, "clap_process.frames_count");
static_assert(offsetof(Process, transport) == layout::p(16, 12), "clap_process.transport");
static_assert(offsetof(Process, audioInputsCount) == layout::p(40, 24), "clap_process.audio_inputs_count");
static_assert(offsetof(Process, inEvents) == layout::p(48, 32), "clap_process.in_events");
static_assert(offsetof(Process, outEvents) == layout::p(56, 36), "clap_process.out_events");

// Twelve 8-byte fields on 64-bit targets make 96; process is the tenth, at 72.
static_assert(sizeof(Plugin) == layout::p(96, 48), "clap_plugin");
static_assert(offsetof(Plugin, init) == layout::p(16, 8), "clap_plugin.init");
static_assert(offsetof(Plugin, process) == layout::p(72, 36), "clap_plugin.process");
static_assert(offsetof(Plugin, onMainThread) == layout::p(88, 44), "clap_plugin.on_main_thread");
// Version, then hostData at 16 or 12, four strings, and four function pointers ending at 88 or 48.
static_assert(sizeof(Host) == layout::p(88, 48), "clap_host");
static_assert(offsetof(Host, hostData) == layout::p(16, 12), "clap_host.host_data");
static_assert(offsetof(Host, getExtension) == layout::p(56, 32), "clap_host.get_extension");
static_assert(offsetof(Host, requestCallback) == layout::p(80, 44), "clap_host.request_callback");

static_assert(sizeof(AudioPortInfo) == layout::p(288, 276), "clap_audio_port_info");
static_assert(offsetof(AudioPortInfo, flags) == 260 && offsetof(AudioPortInfo, channelCount) == 264,
              "clap_audio_port_info.flags");
static_assert(offsetof(AudioPortInfo, portType) == layout::p(272, 268), "clap_audio_port_info.port_type");
static_assert(offsetof(AudioPortInfo, inPlacePair) == layout::p(280, 272), "clap_audio_port_info.in_place_pair");
static_assert(sizeof(PluginAudioPorts) == layout::p(16, 8), "clap_plugin_audio_ports");
static_assert(sizeof(HostAudioPorts) == layout::p(16, 8), "clap_host_audio_ports");
static_assert(sizeof(NotePortInfo) == 268 && offsetof(NotePortInfo, name) == 12, "clap_note_port_info");
static_assert(sizeof(PluginNotePorts) == layout::p(16, 8), "clap_plugin_note_ports");
static_assert(sizeof(HostNotePorts) == layout::p(16, 8), "clap_host_note_ports");

// 1296 + 3 × 8 = 1320 where doubles align to 8; i386 starts them at 1292 and ends at 1316.
static_assert(sizeof(ParamInfo) == layout::w(1320, 1320, 1316), "clap_param_info");
static_assert(offsetof(ParamInfo, cookie) == 8, "clap_param_info.cookie");
static_assert(offsetof(ParamInfo, name) == layout::p(16, 12), "clap_param_info.name");
static_assert(offsetof(ParamInfo, module) == layout::p(272, 268), "clap_param_info.module");
static_assert(offsetof(ParamInfo, minValue) == layout::w(1296, 1296, 1292), "clap_param_info.min_value");
static_assert(offsetof(ParamInfo, defaultValue) == layout::w(1312, 1312, 1308), "clap_param_info.default_value");
static_assert(sizeof(PluginParams) == layout::p(48, 24), "clap_plugin_params");
static_assert(sizeof(HostParams) == layout::p(24, 12), "clap_host_params");

static_assert(sizeof(InputStream) == layout::p(16, 8), "clap_istream");
static_assert(sizeof(OutputStream) == layout::p(16, 8), "clap_ostream");
static_assert(sizeof(PluginState) == layout::p(16, 8), "clap_plugin_state");
static_assert(sizeof(HostState) == layout::p(8, 4), "clap_host_state");
static_assert(sizeof(PluginLatency) == layout::p(8, 4) && sizeof(HostLatency) == layout::p(8, 4), "latency");
static_assert(sizeof(PluginTail) == layout::p(8, 4) && sizeof(HostTail) == layout::p(8, 4), "tail");
static_assert(sizeof(PluginRender) == layout::p(16, 8), "clap_plugin_render");

static_assert(sizeof(Window) == layout::p(16, 8) && offsetof(Window, x11) == layout::p(8, 4), "clap_window");
static_assert(sizeof(GuiResizeHints) == 12 && offsetof(GuiResizeHints, aspectRatioWidth) == 4, "clap_gui_resize_hints");
static_assert(sizeof(PluginGui) == layout::p(120, 60), "clap_plugin_gui");
static_assert(offsetof(PluginGui, setScale) == layout::p(32, 16), "clap_plugin_gui.set_scale");
static_assert(offsetof(PluginGui, setParent) == layout::p(80, 40), "clap_plugin_gui.set_parent");
static_assert(offsetof(PluginGui, hide) == layout::p(112, 56), "clap_plugin_gui.hide");
static_assert(sizeof(HostGui) == layout::p(40, 20), "clap_host_gui");
static_assert(sizeof(PluginTimerSupport) == layout::p(8, 4), "clap_plugin_timer_support");
static_assert(sizeof(HostTimerSupport) == layout::p(16, 8), "clap_host_timer_support");
static_assert(sizeof(HostThreadCheck) == layout::p(16, 8), "clap_host_thread_check");
static_assert(sizeof(VoiceInfo) == 16 && offsetof(VoiceInfo, flags) == 8, "clap_voice_info");
static_assert(sizeof(PluginVoiceInfo) == layout::p(8, 4) && sizeof(HostVoiceInfo) == layout::p(8, 4), "voice-info");
static_assert(sizeof(HostLog) == layout::p(8, 4), "clap_host_log");

}  // namespace clap
