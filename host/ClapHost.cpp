// host/ClapHost.cpp: the host side of the CLAP interface.
#include "host/ClapHost.h"

#include "host/HostError.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Set while this thread runs one of the plug-in's audio-thread calls: that thread is then the
// audio thread, and not the main thread, whatever thread it is otherwise.
thread_local bool inAudioCall = false;

// Guard that marks this thread as inside an audio call for its lifetime and restores the earlier
// flag on exit, so a nested guard leaves the outer one's flag in place.
class AudioCall {
public:
    AudioCall() : previous(inAudioCall) { inAudioCall = true; }
    ~AudioCall() { inAudioCall = previous; }
    AudioCall(const AudioCall&) = delete;
    AudioCall& operator=(const AudioCall&) = delete;

private:
    bool previous;
};

// Null, empty or whitespace-only text counts as blank; the cast to unsigned char keeps isspace
// defined for bytes above 127.
bool blank(const char* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text))) return false;
    return true;
}

// "org.example.synth": two or more dot-separated labels of letters, digits, '-' and '_'.
bool reverseDomain(const char* id) {
    // One pass closes a label at each '.' or at the terminator; an empty label fails at once, so
    // "a..b", ".a" and "a." are refused. Example: "org.example.synth" closes labels of 3, 7 and 5
    // characters, so labels ends at 3, which passes.
    int labels = 0;
    std::size_t length = 0;
    for (const char* c = id;; ++c) {
        if (*c == '.' || *c == '\0') {
            if (length == 0) return false;
            ++labels;
            length = 0;
            if (*c == '\0') break;
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(*c);
        if (!std::isalnum(u) && u != '-' && u != '_') return false;
        ++length;
    }
    return labels >= 2;
}

// Backs one state stream: in is set for a load, out for a save; position is the read offset into
// in, and piece caps how many bytes one read or write call moves.
struct StreamCursor {
    const std::vector<std::uint8_t>* in = nullptr;
    std::vector<std::uint8_t>* out = nullptr;
    std::size_t position = 0;
    std::size_t piece = 0;
};

std::int64_t CLAPCALL streamRead(const clap::InputStream* stream, void* buffer, std::uint64_t size) {
    auto* cursor = static_cast<StreamCursor*>(stream->ctx);
    // Each read gives the least of what was asked, what is left and piece; 0 means end of data.
    // Example: 10 bytes left, piece 4, asking 100: reads return 4, 4, 2, then 0.
    if (!buffer) return -1;
    const std::size_t left = cursor->in->size() - cursor->position;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>({size, left, cursor->piece}));
    if (n > 0) std::memcpy(buffer, cursor->in->data() + cursor->position, n);
    cursor->position += n;
    return static_cast<std::int64_t>(n);
}

std::int64_t CLAPCALL streamWrite(const clap::OutputStream* stream, const void* buffer, std::uint64_t size) {
    auto* cursor = static_cast<StreamCursor*>(stream->ctx);
    // A null buffer is an error only when bytes are asked for; otherwise at most piece bytes are
    // appended and their count returned, so the plug-in must loop on short writes.
    if (!buffer && size > 0) return -1;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, cursor->piece));
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    cursor->out->insert(cursor->out->end(), bytes, bytes + n);
    return static_cast<std::int64_t>(n);
}

}  // namespace

// mainThread is taken in the initialiser list, so the constructing thread is the main thread for
// every later thread check.
ClapHost::ClapHost(const std::string& path, const ClapHostOffer& hostOffer)
    : offer(hostOffer),
      mainThread(std::this_thread::get_id()) {
    std::string error;
    if (!library.open(path, error)) throw HostError("cannot load plug-in " + path + ": " + error);
    entryRecord = static_cast<const clap::PluginEntry*>(library.symbol(clap::kEntrySymbol));
    if (!entryRecord) throw HostError(path + " is not a CLAP plug-in: it exports no clap_entry");
    if (!clap::isCompatible(entryRecord->clapVersion))
        throw HostError(path + " was built against a draft CLAP version (0.x)");
    if (!entryRecord->init || !entryRecord->deinit || !entryRecord->getFactory)
        throw HostError(path + ": clap_entry lacks a function");
    // Once init succeeds, deinit must be paired with it; entryInitialised tells the destructor and
    // the catch below that it is owed.
    if (!entryRecord->init(path.c_str())) throw HostError(path + ": clap_entry.init refused");
    entryInitialised = true;
    // Any failure between init and a working plug-in runs deinit before rethrowing, since a
    // constructor that throws never reaches the destructor.
    try {
        factoryRecord = static_cast<const clap::PluginFactory*>(entryRecord->getFactory(clap::kPluginFactoryId));
        if (!factoryRecord) throw HostError(path + " has no plug-in factory");
        if (factoryRecord->getPluginCount(factoryRecord) < 1) throw HostError(path + ": the factory holds no plug-in");
        // Only the first descriptor is checked and instantiated; any further plug-ins in the
        // factory go unused.
        const clap::PluginDescriptor* descriptor = factoryRecord->getPluginDescriptor(factoryRecord, 0);
        const std::string problem = descriptorProblem(descriptor);
        if (!problem.empty()) throw HostError(path + ": " + problem);

        // hostData lets each static callback recover this ClapHost through self(); the record must
        // be complete before createPlugin receives it.
        hostRecord.clapVersion = clap::kVersion;
        hostRecord.hostData = this;
        hostRecord.name = "quorvelan-clap-host";
        hostRecord.vendor = "Marrowby Audio";
        hostRecord.url = "";
        hostRecord.version = "1.0";
        hostRecord.getExtension = &getExtension;
        hostRecord.requestRestart = &requestRestart;
        hostRecord.requestProcess = &requestProcess;
        hostRecord.requestCallback = &requestCallback;
        plugin = factoryRecord->createPlugin(factoryRecord, &hostRecord, descriptor->id);
        if (!plugin) throw HostError(path + ": the factory made no plug-in for " + descriptor->id);
        // A plug-in whose init fails is destroyed here before the throw, since no destructor will
        // run for it.
        if (!plugin->init(plugin)) {
            plugin->destroy(plugin);
            plugin = nullptr;
            throw HostError(path + ": the plug-in's init failed");
        }
    } catch (...) {
        entryRecord->deinit();
        entryInitialised = false;
        throw;
    }
    // Extensions are asked for once after init and cached; a null pointer means the plug-in lacks
    // that extension, and the wrappers below test for it before each use.
    audioPortsExt = ext<clap::PluginAudioPorts>(clap::kExtAudioPorts);
    notePortsExt = ext<clap::PluginNotePorts>(clap::kExtNotePorts);
    paramsExt = ext<clap::PluginParams>(clap::kExtParams);
    stateExt = ext<clap::PluginState>(clap::kExtState);
    latencyExt = ext<clap::PluginLatency>(clap::kExtLatency);
    tailExt = ext<clap::PluginTail>(clap::kExtTail);
    renderExt = ext<clap::PluginRender>(clap::kExtRender);
    guiExt = ext<clap::PluginGui>(clap::kExtGui);
    timerExt = ext<clap::PluginTimerSupport>(clap::kExtTimerSupport);
    voiceInfoExt = ext<clap::PluginVoiceInfo>(clap::kExtVoiceInfo);
}

// Order matters: deactivate, which first stops processing, comes before destroy, and deinit comes
// last and only if init succeeded; library is a member, so it is still open while this body runs.
ClapHost::~ClapHost() {
    if (plugin) {
        deactivate();
        plugin->destroy(plugin);
        plugin = nullptr;
    }
    if (entryInitialised) entryRecord->deinit();
}

// Checks run in order and the first problem found is returned: null, draft version, blank id, id
// not reverse-domain, blank name, empty feature list, then any blank feature.
std::string ClapHost::descriptorProblem(const clap::PluginDescriptor* d) {
    if (!d) return "the factory gives no descriptor";
    if (!clap::isCompatible(d->clapVersion)) return "the descriptor names a draft CLAP version";
    if (blank(d->id)) return "the descriptor's id is blank";
    if (!reverseDomain(d->id)) return std::string("the id \"") + d->id + "\" is not in reverse-domain form";
    if (blank(d->name)) return "the descriptor's name is blank";
    if (!d->features || !d->features[0]) return "the descriptor lists no features";
    for (const char* const* f = d->features; *f; ++f)
        if (blank(*f)) return "the descriptor lists a blank feature";
    return "";
}

bool ClapHost::hasFeature(const char* feature) const {
    // Exact, case-sensitive match against the descriptor's null-terminated feature array; a null
    // array yields false.
    for (const char* const* f = plugin->desc->features; f && *f; ++f)
        if (std::strcmp(*f, feature) == 0) return true;
    return false;
}

const void* ClapHost::extension(const char* id) const {
    return plugin->getExtension(plugin, id);
}

// ---- Lifecycle ---------------------------------------------------------------------------

bool ClapHost::activate(double rateHz, std::uint32_t minFrames, std::uint32_t maxFrames) {
    // An active plug-in is first deactivated, which also stops processing, so it can be activated
    // again with a new rate or block size.
    if (active) deactivate();
    active = plugin->activate(plugin, rateHz, minFrames, maxFrames);
    return active;
}

void ClapHost::deactivate() {
    if (!active) return;
    // Processing must stop before deactivate; stopProcessing returns at once when not processing.
    stopProcessing();
    plugin->deactivate(plugin);
    active = false;
}

bool ClapHost::startProcessing() {
    if (processing) return true;
    // Start, stop and reset run under AudioCall, so during them the plug-in's thread checks answer
    // audio thread, not main.
    AudioCall audio;
    processing = plugin->startProcessing(plugin);
    return processing;
}

void ClapHost::stopProcessing() {
    if (!processing) return;
    AudioCall audio;
    plugin->stopProcessing(plugin);
    processing = false;
}

void ClapHost::reset() {
    AudioCall audio;
    plugin->reset(plugin);
}

std::int32_t ClapHost::process(std::uint32_t frames, float* const* outputs, float* const* inputs,
                               const ClapEventList& in, ClapEventCapture& out) {
    clap::AudioBuffer output{};
    // The caller's channel arrays become one two-channel 32-bit buffer; const_cast only fits the
    // record's field type.
    output.data32 = const_cast<float**>(outputs);
    output.channelCount = 2;
    clap::AudioBuffer input{};
    input.data32 = const_cast<float**>(inputs);
    input.channelCount = 2;
    clap::Process record{};
    record.steadyTime = steady;
    record.framesCount = frames;
    // With no inputs the plug-in gets zero input buffers rather than a buffer with null channels.
    record.audioInputs = inputs ? &input : nullptr;
    record.audioInputsCount = inputs ? 1 : 0;
    record.audioOutputs = &output;
    record.audioOutputsCount = 1;
    record.inEvents = in.list();
    record.outEvents = out.list();
    return processRaw(record);
}

std::int32_t ClapHost::processRaw(const clap::Process& record) {
    AudioCall audio;
    const std::int32_t status = plugin->process(plugin, &record);
    // steady advances by framesCount whatever status the plug-in returns. Example: blocks of 256
    // then 128 frames start at steady times 0 and 256, and the next at 384.
    steady += record.framesCount;
    return status;
}

// ---- Params ------------------------------------------------------------------------------

std::uint32_t ClapHost::paramCount() const {
    return paramsExt ? paramsExt->count(plugin) : 0;
}

bool ClapHost::paramInfo(std::uint32_t index, clap::ParamInfo& info) const {
    // info is reset first, so a refused index leaves no fields from an earlier query.
    info = clap::ParamInfo{};
    return paramsExt && paramsExt->getInfo(plugin, index, &info);
}

bool ClapHost::paramValue(clap::Id id, double& value) const {
    return paramsExt && paramsExt->getValue(plugin, id, &value);
}

std::string ClapHost::valueToText(clap::Id id, double value) const {
    char text[256];
    std::memset(text, 0x7F, sizeof text);  // anything not written stays visible as garbage
    if (!paramsExt || !paramsExt->valueToText(plugin, id, value, text, sizeof text)) return "";
    // The last byte is forced to the terminator, so a plug-in that fills the buffer without one
    // still yields a bounded string.
    text[sizeof text - 1] = '\0';
    return text;
}

bool ClapHost::textToValue(clap::Id id, const std::string& text, double& value) const {
    return paramsExt && paramsExt->textToValue(plugin, id, text.c_str(), &value);
}

void ClapHost::flush(const ClapEventList& in, ClapEventCapture& out) {
    if (!paramsExt) return;
    // The AudioCall guard is set only while active, so the plug-in sees the audio thread then and
    // the main thread otherwise.
    if (active) {
        AudioCall audio;
        paramsExt->flush(plugin, in.list(), out.list());
    } else {
        paramsExt->flush(plugin, in.list(), out.list());
    }
}

// ---- State -------------------------------------------------------------------------------

bool ClapHost::saveState(std::vector<std::uint8_t>& bytes, std::size_t piece) {
    // bytes is cleared before the check, so a plug-in without state leaves it empty as well as
    // returning false.
    bytes.clear();
    if (!stateExt) return false;
    StreamCursor cursor;
    cursor.out = &bytes;
    // A piece of 0 is raised to 1, so a read never reports 0 bytes while data is left.
    cursor.piece = std::max<std::size_t>(piece, 1);
    // cursor lives in this stack frame, so the stream is only usable during this save call.
    clap::OutputStream stream{&cursor, &streamWrite};
    return stateExt->save(plugin, &stream);
}

bool ClapHost::loadState(const std::vector<std::uint8_t>& bytes, std::size_t piece) {
    if (!stateExt) return false;
    StreamCursor cursor;
    cursor.in = &bytes;
    cursor.piece = std::max<std::size_t>(piece, 1);
    clap::InputStream stream{&cursor, &streamRead};
    return stateExt->load(plugin, &stream);
}

// ---- Main-thread loop --------------------------------------------------------------------

bool ClapHost::runCallback() {
    // exchange clears the flag atomically: several requests before one run give a single
    // on_main_thread, and a request made during that call stays pending for the next run.
    if (!callbackPending.exchange(false)) return false;
    plugin->onMainThread(plugin);
    return true;
}

int ClapHost::fireTimers() {
    if (!timerExt) return 0;
    // Timers are copied under the lock and fired outside it, because onTimer may register or
    // unregister timers, which take timerMutex again.
    const std::vector<std::pair<clap::Id, std::uint32_t>> now = timers();
    // Each timer fires once per call, whatever its period.
    for (const auto& t : now) timerExt->onTimer(plugin, t.first);
    return static_cast<int>(now.size());
}

std::vector<std::pair<clap::Id, std::uint32_t>> ClapHost::timers() const {
    std::lock_guard<std::mutex> lock(timerMutex);
    std::vector<std::pair<clap::Id, std::uint32_t>> list;
    for (const Timer& t : timerList) list.emplace_back(t.id, t.periodMs);
    return list;
}

// ---- Host callbacks ----------------------------------------------------------------------

bool ClapHost::onMainThread() const {
    // A thread inside an audio call is never the main thread, even when it is the constructing
    // thread.
    return !inAudioCall && std::this_thread::get_id() == mainThread;
}

void ClapHost::noteWrongThread(const char* call, bool mustBeMain) {
    // Only calls that must be on the main thread are checked; the rest return at once.
    if (!mustBeMain || onMainThread()) return;
    std::lock_guard<std::mutex> lock(hostCalls.mutex);
    hostCalls.wrongThread.push_back(std::string(call) + " off the main thread");
}

const void* CLAPCALL ClapHost::getExtension(const clap::Host* host, const char* id) {
    // The tables are function-local statics shared by every host; each callback finds its own host
    // through the host pointer it is passed.
    static const clap::HostLog logExt = {&log};
    static const clap::HostThreadCheck threadCheck = {&isMainThread, &isAudioThread};
    static const clap::HostTimerSupport timerSupport = {&registerTimer, &unregisterTimer};
    static const clap::HostGui gui = {&resizeHintsChanged, &requestResize, &requestShow, &requestHide, &guiClosed};
    static const clap::HostParams params = {&paramsRescan, &paramsClear, &paramsRequestFlush};
    static const clap::HostState state = {&markDirty};
    static const clap::HostLatency latency = {&latencyChanged};
    static const clap::HostTail tail = {&tailChanged};
    static const clap::HostVoiceInfo voiceInfo = {&voiceInfoChanged};
    static const clap::HostAudioPorts audioPorts = {&audioPortsRescanFlagSupported, &audioPortsRescan};
    static const clap::HostNotePorts notePorts = {&notePortsDialects, &notePortsRescan};
    if (!host || !id) return nullptr;
    const ClapHostOffer& o = self(host)->offer;
    struct Answer {
        const char* id;
        bool offered;
        const void* table;
    };
    // A known id returns its table only when its offer flag is set; a withheld or unknown id gives
    // null. Example: under ClapHostOffer::none() every lookup, log included, returns null.
    const Answer answers[] = {
        {clap::kExtLog, o.log, &logExt},
        {clap::kExtThreadCheck, o.threadCheck, &threadCheck},
        {clap::kExtTimerSupport, o.timerSupport, &timerSupport},
        {clap::kExtGui, o.gui, &gui},
        {clap::kExtParams, o.params, &params},
        {clap::kExtState, o.state, &state},
        {clap::kExtLatency, o.latency, &latency},
        {clap::kExtTail, o.tail, &tail},
        {clap::kExtVoiceInfo, o.voiceInfo, &voiceInfo},
        {clap::kExtAudioPorts, o.audioPorts, &audioPorts},
        {clap::kExtNotePorts, o.notePorts, &notePorts},
    };
    for (const Answer& a : answers)
        if (std::strcmp(a.id, id) == 0) return a.offered ? a.table : nullptr;
    return nullptr;
}

void CLAPCALL ClapHost::requestRestart(const clap::Host* host) {
    ++self(host)->hostCalls.requestRestart;
}
void CLAPCALL ClapHost::requestProcess(const clap::Host* host) {
    ++self(host)->hostCalls.requestProcess;
}

void CLAPCALL ClapHost::requestCallback(const clap::Host* host) {
    ++self(host)->hostCalls.requestCallback;
    // Besides counting, raises callbackPending for runCallback; repeated requests merge into that
    // one flag.
    self(host)->callbackPending = true;
}

void CLAPCALL ClapHost::log(const clap::Host* host, std::int32_t severity, const char* message) {
    ClapHostCalls& calls = self(host)->hostCalls;
    std::lock_guard<std::mutex> lock(calls.mutex);
    // Each entry is the severity, a colon and the message; a null message is stored as "(null)".
    calls.logMessages.push_back(std::to_string(severity) + ": " + (message ? message : "(null)"));
}

bool CLAPCALL ClapHost::isMainThread(const clap::Host* host) {
    ++self(host)->hostCalls.threadChecks;
    return self(host)->onMainThread();
}

bool CLAPCALL ClapHost::isAudioThread(const clap::Host* host) {
    ++self(host)->hostCalls.threadChecks;
    // The audio thread is whichever thread is inside an AudioCall, decided per thread by the
    // thread_local flag.
    return inAudioCall;
}

bool CLAPCALL ClapHost::registerTimer(const clap::Host* host, std::uint32_t periodMs, clap::Id* id) {
    ClapHost* h = self(host);
    // A call off the main thread is recorded but still served.
    h->noteWrongThread("register_timer", true);
    if (!id) return false;
    std::lock_guard<std::mutex> lock(h->timerMutex);
    *id = h->nextTimerId++;
    h->timerList.push_back({*id, periodMs});
    return true;
}

bool CLAPCALL ClapHost::unregisterTimer(const clap::Host* host, clap::Id id) {
    ClapHost* h = self(host);
    h->noteWrongThread("unregister_timer", true);
    std::lock_guard<std::mutex> lock(h->timerMutex);
    // An unknown id returns false and leaves the list as it was.
    const auto it = std::find_if(h->timerList.begin(), h->timerList.end(), [id](const Timer& t) { return t.id == id; });
    if (it == h->timerList.end()) return false;
    h->timerList.erase(it);
    return true;
}

void CLAPCALL ClapHost::resizeHintsChanged(const clap::Host*) {}

bool CLAPCALL ClapHost::requestResize(const clap::Host* host, std::uint32_t width, std::uint32_t height) {
    ClapHostCalls& calls = self(host)->hostCalls;
    std::lock_guard<std::mutex> lock(calls.mutex);
    calls.resizeRequests.emplace_back(width, height);
    // Resize requests are recorded and always granted, while show and hide are always refused.
    return true;
}

bool CLAPCALL ClapHost::requestShow(const clap::Host*) {
    return false;
}
bool CLAPCALL ClapHost::requestHide(const clap::Host*) {
    return false;
}
void CLAPCALL ClapHost::guiClosed(const clap::Host* host, bool) {
    ++self(host)->hostCalls.guiClosed;
}

void CLAPCALL ClapHost::paramsRescan(const clap::Host* host, std::uint32_t flags) {
    ClapHost* h = self(host);
    h->noteWrongThread("params rescan", true);
    std::lock_guard<std::mutex> lock(h->hostCalls.mutex);
    h->hostCalls.paramsRescans.push_back(flags);
}

void CLAPCALL ClapHost::paramsClear(const clap::Host* host, clap::Id, std::uint32_t flags) {
    ClapHost* h = self(host);
    h->noteWrongThread("params clear", true);
    std::lock_guard<std::mutex> lock(h->hostCalls.mutex);
    h->hostCalls.paramsClears.push_back(flags);
}

void CLAPCALL ClapHost::paramsRequestFlush(const clap::Host* host) {
    ClapHost* h = self(host);
    // request_flush is noted as wrong only when made inside an audio call; from any other thread
    // it is just counted.
    if (inAudioCall) {
        std::lock_guard<std::mutex> lock(h->hostCalls.mutex);
        h->hostCalls.wrongThread.push_back("params request_flush on the audio thread");
    }
    ++h->hostCalls.requestFlush;
}

void CLAPCALL ClapHost::markDirty(const clap::Host* host) {
    ++self(host)->hostCalls.markDirty;
}
void CLAPCALL ClapHost::latencyChanged(const clap::Host* host) {
    ++self(host)->hostCalls.latencyChanged;
}
void CLAPCALL ClapHost::tailChanged(const clap::Host* host) {
    ++self(host)->hostCalls.tailChanged;
}
void CLAPCALL ClapHost::voiceInfoChanged(const clap::Host* host) {
    ++self(host)->hostCalls.voiceInfoChanged;
}
// Every audio-ports rescan flag is reported as supported, while the rescans themselves do nothing.
bool CLAPCALL ClapHost::audioPortsRescanFlagSupported(const clap::Host*, std::uint32_t) {
    return true;
}
void CLAPCALL ClapHost::audioPortsRescan(const clap::Host*, std::uint32_t) {}

std::uint32_t CLAPCALL ClapHost::notePortsDialects(const clap::Host*) {
    // The host accepts both the CLAP and the MIDI note dialects.
    return clap::kNoteDialectClap | clap::kNoteDialectMidi;
}

void CLAPCALL ClapHost::notePortsRescan(const clap::Host*, std::uint32_t) {}
