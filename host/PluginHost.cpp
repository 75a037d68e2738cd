// host/PluginHost.cpp: the host side of the VST 2 interface.
#include "host/PluginHost.h"

#include "plugin/RenderQualityCall.h"
#include "host/HostError.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Plug-ins write past the nominal string limits; every text buffer we hand out is this large.
constexpr std::size_t kTextBufferSize = 512;
// The VST version returned when a callback arrives for an effect record that no host in the
// registry claims (see hostCallback); a registered host answers with options.hostVersion instead.
constexpr vst::intptr kHostVstVersion = 2400;
// Copied into the plug-in's buffer for the host vendor query and cut by copyText to
// vst::kMaxVendorStringLength.
constexpr const char* kHostVendor = "Marrowby Audio";
// Copied for the host product query and cut to vst::kMaxProductStringLength.
constexpr const char* kHostProduct = "quorvelan-render";
// Returned for the host vendor-version query.
constexpr vst::intptr kHostVersion = 1000;
// getChunk compares the plug-in's reported size with this before copying any bytes.
constexpr std::uint64_t kMaxChunkBytes = 0x7FFFFF00;  // 2 GiB less room for the file headers

// Maps effect records to their hosts. Plug-ins call back during the entry point, before the
// record exists, and from any thread; effect->user may hold garbage in careless plug-ins.
// A spin lock rather than std::mutex, which some Windows toolchains lack; it is held for a few
// instructions, and only plug-in callbacks and instance creation take it.
class RegistryLock {
public:
    // Spins until test_and_set finds the flag clear. Acquire ordering makes the registry writes of
    // the previous holder visible to this one.
    void lock() {
        while (flag.test_and_set(std::memory_order_acquire)) {}
    }
    // Release ordering publishes this holder's registry changes to the next thread that takes the
    // lock.
    void unlock() { flag.clear(std::memory_order_release); }

private:
    std::atomic_flag flag = ATOMIC_FLAG_INIT;
};

// Guards registry and constructingHost. Both are shared by every PluginHost and every plug-in
// callback thread.
RegistryLock registryLock;
// Holds one entry per created effect. The constructor adds it once the entry point returns, and
// close removes it.
std::vector<std::pair<vst::AEffect*, PluginHost*>> registry;
// Non-null only while a constructor is running the entry point. Callbacks made then, before the
// record is in registry, still reach that host.
PluginHost* constructingHost = nullptr;

// Searches registry under the lock. When no entry matches, it falls back to constructingHost,
// which is null outside construction, so callbacks from unknown records get no host.
PluginHost* findHost(vst::AEffect* effect) {
    std::lock_guard<RegistryLock> guard(registryLock);
    for (const auto& entry : registry) {
        if (entry.first == effect) return entry.second;
    }
    return constructingHost;
}

// Writes at most capacity-1 characters and always puts a terminator at capacity-1, so capacity
// must be at least 1. For example, capacity 64 and a 100-character text give 63 characters and a
// NUL. A null destination is ignored.
void copyText(void* destination, const char* text, std::size_t capacity) {
    if (!destination) return;
    std::strncpy(static_cast<char*>(destination), text, capacity - 1);
    static_cast<char*>(destination)[capacity - 1] = '\0';
}

// Drops leading and trailing spaces and tabs. For example, "  Gain\t" becomes "Gain". Empty or
// all-blank text gives an empty string.
std::string trimmed(const char* text) {
    std::string s(text);
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

PluginHost::PluginHost(const std::string& path, const HostOptions& hostOptions) : options(hostOptions) {
    std::string error;
    if (!sharedLibrary.open(path, error)) throw HostError("cannot load plug-in " + path + ": " + error);
    vst::EntryProc main = nullptr;
    // Tries VSTPluginMain first, then main. When options.entryName is set, only the matching name
    // is tried. entry keeps the last name tried, which is the exporting one whenever main ends up
    // non-null.
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (options.entryName && std::strcmp(options.entryName, name) != 0) continue;
        main = reinterpret_cast<vst::EntryProc>(sharedLibrary.symbol(name));
        entry = name;
        if (main) break;
    }
    if (!main && options.entryName) throw HostError(path + " does not export " + options.entryName);
    if (!main) throw HostError(path + " is not a VST 2 plug-in: it exports neither VSTPluginMain nor main");
    {
        std::lock_guard<RegistryLock> guard(registryLock);
        constructingHost = this;
    }
    vst::AEffect* created = main(&PluginHost::hostCallback);
    {
        // Clearing constructingHost and registering the record happen under one lock, so a
        // concurrent callback finds this host through one route or the other.
        std::lock_guard<RegistryLock> guard(registryLock);
        constructingHost = nullptr;
        if (created) registry.emplace_back(created, this);
    }
    if (!created) throw HostError("plug-in " + path + " refused to start (its entry point returned null)");
    aeffect = created;
    // Each check sets aeffect back to null before throwing, so the destructor's close returns at
    // once and never dispatches into a rejected record.
    if (aeffect->magic != vst::kEffectMagic) {
        aeffect = nullptr;  // not an effect record: never call into it
        throw HostError(path + " returned an effect record without the VST magic");
    }
    // Later code trusts these counts. processBlock zeroes numOutputs channel buffers, programNames
    // sizes its vector by numPrograms, and the parameter and program calls range-check against
    // them.
    if (aeffect->numParams < 0 || aeffect->numPrograms < 0 || aeffect->numInputs < 0 || aeffect->numOutputs < 0 ||
        aeffect->numOutputs > 64 || aeffect->numInputs > 64) {
        aeffect = nullptr;
        throw HostError(path + " reports impossible channel, parameter or program counts");
    }
    // Skipped when options.open is false, leaving effOpen to the caller.
    if (options.open) dispatch(vst::kEffOpen);
    // Lets sendEvents take up to 256 events per block without the vector reallocating.
    midiEvents.reserve(256);
}

PluginHost::~PluginHost() {
    close();
}

// Suspends first so processing stops before effClose. aeffect is nulled afterwards, so a second
// call returns at the first check. The registry entry is removed only after effClose, so callbacks
// made during the close still reach this host.
void PluginHost::close() {
    if (!aeffect) return;
    suspend();
    dispatch(vst::kEffClose);  // the plug-in deletes itself; the record is gone now
    aeffect = nullptr;
    std::lock_guard<RegistryLock> guard(registryLock);
    registry.erase(std::remove_if(registry.begin(), registry.end(), [this](const auto& e) { return e.second == this; }),
                   registry.end());
}

std::string PluginHost::uniqueIdText() const {
    // Reads the ID as four bytes, most significant first, and turns each byte outside printable
    // ASCII into '?'. For example, 0x41424344 gives "ABCD".
    const auto id = static_cast<std::uint32_t>(aeffect->uniqueID);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((id >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

vst::intptr PluginHost::dispatch(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt) {
    // Every plug-in call goes through here, with the record itself as the first argument. It does
    // not check aeffect, so callers use it only while the effect is open.
    return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
}

std::string PluginHost::dispatchText(std::int32_t opcode, std::int32_t index) {
    // The buffer is zero-filled and much larger than the nominal limits. The last byte is forced
    // to NUL after the call, in case the plug-in filled it completely.
    char text[kTextBufferSize] = {};
    dispatch(opcode, index, 0, text);
    text[kTextBufferSize - 1] = '\0';
    return trimmed(text);
}

std::string PluginHost::effectName() {
    return dispatchText(vst::kEffGetEffectName);
}
std::string PluginHost::vendorString() {
    return dispatchText(vst::kEffGetVendorString);
}
std::string PluginHost::productString() {
    return dispatchText(vst::kEffGetProductString);
}
int PluginHost::vendorVersion() {
    return static_cast<int>(dispatch(vst::kEffGetVendorVersion));
}

std::string PluginHost::parameterName(int index) {
    // validParameter keeps indexes outside 0..numParams-1 from reaching the plug-in. Such indexes
    // return an empty string here, 0.0f from getParameter, and nothing from setParameter.
    return validParameter(index) ? dispatchText(vst::kEffGetParamName, index) : std::string();
}

std::string PluginHost::parameterDisplay(int index) {
    return validParameter(index) ? dispatchText(vst::kEffGetParamDisplay, index) : std::string();
}

std::string PluginHost::parameterLabel(int index) {
    return validParameter(index) ? dispatchText(vst::kEffGetParamLabel, index) : std::string();
}

float PluginHost::getParameter(int index) {
    return validParameter(index) ? aeffect->getParameter(aeffect, index) : 0.0f;
}

void PluginHost::setParameter(int index, float normalized) {
    // Clamps to the normalized range before the call. For example, 1.3 is sent as 1.0 and -0.2 as
    // 0.0.
    if (validParameter(index)) aeffect->setParameter(aeffect, index, std::clamp(normalized, 0.0f, 1.0f));
}

int PluginHost::currentProgram() {
    return static_cast<int>(dispatch(vst::kEffGetProgram));
}

void PluginHost::setProgram(int index) {
    // An index outside 0..numPrograms-1 is ignored without a call. A valid one is sent between the
    // begin and end set-program calls.
    if (index < 0 || index >= aeffect->numPrograms) return;
    dispatch(vst::kEffBeginSetProgram);
    dispatch(vst::kEffSetProgram, 0, index);
    dispatch(vst::kEffEndSetProgram);
}

std::string PluginHost::programName() {
    return dispatchText(vst::kEffGetProgramName);
}

void PluginHost::setProgramName(const std::string& name) {
    char text[kTextBufferSize] = {};
    // Cuts the name to vst::kMaxProgramNameLength-1 characters. The buffer it lands in stays
    // kTextBufferSize bytes, in case the plug-in reads past that limit.
    copyText(text, name.c_str(), vst::kMaxProgramNameLength);
    dispatch(vst::kEffSetProgramName, 0, 0, text);
}

std::vector<std::string> PluginHost::programNames() {
    std::vector<std::string> names(static_cast<std::size_t>(aeffect->numPrograms));
    std::vector<int> unanswered;
    for (int i = 0; i < aeffect->numPrograms; ++i) {
        char text[kTextBufferSize] = {};
        // A non-zero return counts as an answer. Indexes that return 0 are collected and named in
        // the second pass below.
        if (dispatch(vst::kEffGetProgramNameIndexed, i, -1, text) != 0) {
            text[kTextBufferSize - 1] = '\0';
            names[static_cast<std::size_t>(i)] = trimmed(text);
        } else {
            unanswered.push_back(i);
        }
    }
    if (!unanswered.empty()) {
        // Older plug-ins only name the current program: visit each, then go back.
        const int current = currentProgram();
        for (int i : unanswered) {
            setProgram(i);
            names[static_cast<std::size_t>(i)] = programName();
        }
        setProgram(current);
    }
    return names;
}

std::vector<std::uint8_t> PluginHost::getChunk(bool program) {
    void* data = nullptr;
    // The plug-in writes a pointer to its own buffer into data and returns the size. The bytes are
    // copied at once into a vector the caller owns. A size of zero or less, or a null pointer,
    // gives an empty vector.
    const vst::intptr size = dispatch(vst::kEffGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || !data) return {};
    // Preset files hold the chunk and its header behind signed 32-bit sizes; a larger answer is
    // a broken plug-in, and copying that much would read far past its buffer.
    if (static_cast<std::uint64_t>(size) > kMaxChunkBytes) {
        throw HostError("the plug-in reports a chunk of " + std::to_string(static_cast<std::uint64_t>(size)) +
                        " bytes, more than a preset file can hold");
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

void PluginHost::setChunk(const std::vector<std::uint8_t>& data, bool program) {
    // Some plug-ins read a chunk as NUL-terminated text whatever its size: pad the copy.
    std::vector<std::uint8_t> copy(data);
    copy.resize(data.size() + 16, 0);
    // The begin-load call matches the kind of chunk: program for a single program, bank for the
    // whole state.
    if (program) dispatch(vst::kEffBeginLoadProgram);
    else dispatch(vst::kEffBeginLoadBank);
    dispatch(vst::kEffSetChunk, program ? 1 : 0, static_cast<vst::intptr>(data.size()), copy.data());
}

void PluginHost::setSampleRate(double rateHz) {
    // Stored so the host's sample-rate answer matches. The plug-in receives it as a float in opt.
    sampleRate = rateHz;
    dispatch(vst::kEffSetSampleRate, 0, 0, nullptr, static_cast<float>(rateHz));
}

void PluginHost::setBlockSize(int frames) {
    // Stored so the host's block-size answer matches what the plug-in was told.
    blockSize = frames;
    dispatch(vst::kEffSetBlockSize, 0, frames);
}

bool PluginHost::requestQuality(bool high) {
    // Only a return of exactly 1 counts as accepted. Any other value, including other non-zero
    // ones, gives false.
    return dispatch(vst::kEffVendorSpecific, kRenderQualityCall, high ? kQualityHigh : kQualityLive) == 1;
}

bool PluginHost::editorSize(int& width, int& height) {
    vst::ERect* rect = nullptr;
    // The plug-in writes a pointer to its own rectangle. For example, left 0, right 400, top 0,
    // bottom 300 gives 400 by 300 and true. No rectangle gives 0 by 0 and false.
    dispatch(vst::kEffEditGetRect, 0, 0, &rect);
    width = rect ? rect->right - rect->left : 0;
    height = rect ? rect->bottom - rect->top : 0;
    return width > 0 && height > 0;
}

bool PluginHost::openEditor(void* parentWindow) {
    return dispatch(vst::kEffEditOpen, 0, 0, parentWindow) != 0;
}
void PluginHost::idleEditor() {
    dispatch(vst::kEffEditIdle);
}
void PluginHost::closeEditor() {
    dispatch(vst::kEffEditClose);
}

void PluginHost::resume() {
    // The running flag makes resume and suspend idempotent. Resume turns mains on, then starts
    // processing; suspend stops processing, then turns mains off.
    if (running) return;
    dispatch(vst::kEffMainsChanged, 0, 1);
    dispatch(vst::kEffStartProcess);
    running = true;
}

void PluginHost::suspend() {
    if (!running) return;
    dispatch(vst::kEffStopProcess);
    dispatch(vst::kEffMainsChanged, 0, 0);
    running = false;
}

void PluginHost::processBlock(const std::vector<BlockMidiEvent>& events, float** inputs, float** outputs, int frames) {
    // Events go out before the audio so their frame offsets apply to this same block.
    if (!events.empty()) sendEvents(events);
    if (aeffect->flags & vst::kFlagCanReplacing) {
        aeffect->processReplacing(aeffect, inputs, outputs, frames);
    } else {
        // Accumulating process() adds to what the outputs hold.
        for (int c = 0; c < aeffect->numOutputs; ++c) std::fill(outputs[c], outputs[c] + frames, 0.0f);
        aeffect->process(aeffect, inputs, outputs, frames);
    }
}

void PluginHost::sendEvents(const std::vector<BlockMidiEvent>& events) {
    // Rebuilds both buffers on each call. They are members, so the record and its events outlive
    // this function.
    midiEvents.assign(events.size(), vst::VstMidiEvent{});
    // The number of intptr words before the pointer array. With N events, eventList holds that
    // many header words plus N pointers, and the pointers start right after the header.
    const std::size_t header = offsetof(vst::VstEvents, events) / sizeof(vst::intptr);
    eventList.assign(header + events.size(), 0);
    auto* list = reinterpret_cast<vst::VstEvents*>(eventList.data());
    list->numEvents = static_cast<std::int32_t>(events.size());
    auto** pointers = reinterpret_cast<vst::VstEvent**>(eventList.data() + header);
    for (std::size_t i = 0; i < events.size(); ++i) {
        vst::VstMidiEvent& e = midiEvents[i];
        e.type = vst::kEventMidi;
        e.byteSize = sizeof(vst::VstMidiEvent);
        e.deltaFrames = events[i].frameOffset;
        // Copies three bytes per event; the remaining VstMidiEvent fields stay value-initialized.
        for (int b = 0; b < 3; ++b) e.midiData[b] = static_cast<char>(events[i].bytes[b]);
        pointers[i] = reinterpret_cast<vst::VstEvent*>(&e);
    }
    dispatch(vst::kEffProcessEvents, 0, 0, list);
}

vst::intptr VSTCALL PluginHost::hostCallback(vst::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                             vst::intptr value, void* ptr, float opt) {
    // Static, because the plug-in holds only a plain function pointer. The effect record routes
    // the call to its host. With no host, only the version query gets a non-zero answer.
    PluginHost* host = findHost(effect);
    if (host) return host->answer(opcode, index, value, ptr, opt);
    return opcode == vst::kHostVersion ? kHostVstVersion : 0;
}

vst::intptr PluginHost::answer(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt) {
    // The listener is told before the switch, so it sees every call, including those answered with
    // 0.
    if (options.listener) options.listener->hostCalled(opcode, index, value, ptr, opt);
    switch (opcode) {
        case vst::kHostVersion: return options.hostVersion;
        case vst::kHostWantMidi: return 1;
        // Truncated to an integer; for example, 48000.5 gives 48000.
        case vst::kHostGetSampleRate: return static_cast<vst::intptr>(sampleRate);
        case vst::kHostGetBlockSize: return blockSize;
        case vst::kHostGetVendorString: copyText(ptr, kHostVendor, vst::kMaxVendorStringLength); return 1;
        case vst::kHostGetProductString: copyText(ptr, kHostProduct, vst::kMaxProductStringLength); return 1;
        case vst::kHostGetVendorVersion: return kHostVersion;
        case vst::kHostCanDo: {
            const char* what = static_cast<const char*>(ptr);
            if (!what) return 0;
            // A null string gives 0. Of all capability names, only these two answer 1.
            return (std::strcmp(what, "sendVstEvents") == 0 || std::strcmp(what, "sendVstMidiEvent") == 0) ? 1 : 0;
        }
        // Counted for updateDisplayCount, and acknowledged with 1.
        case vst::kHostUpdateDisplay: ++updateDisplays; return 1;
        case vst::kHostIoChanged: return 1;  // the render reads the initial delay when it starts
        default: return 0;                   // automation, time info, idle, window sizing: nothing to do offline
    }
}
