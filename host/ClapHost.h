// host/ClapHost.h: hosts one CLAP plug-in loaded from its library, as a sequencer does: the
// clap_entry record, the plug-in factory and descriptor, the plug-in's lifecycle, its extensions,
// and the host side of the extensions a host offers (each of which can be withheld, to see the
// plug-in cope without it). Every call the plug-in makes to the host is recorded for the caller.
// Portable; only SharedLibrary knows the operating system.
#pragma once

#include "frame/clap/ClapAbi.h"
#include "host/ClapEventCapture.h"
#include "host/ClapEventList.h"
#include "host/SharedLibrary.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The host extensions ClapHost answers; a test clears one to withhold it.
struct ClapHostOffer {
    bool log = true;
    bool threadCheck = true;
    bool timerSupport = true;
    bool gui = true;
    bool params = true;
    bool state = true;
    bool latency = true;
    bool tail = true;
    bool audioPorts = true;
    bool notePorts = true;
    bool voiceInfo = true;

    static ClapHostOffer none() {
        ClapHostOffer o;
        o.log = o.threadCheck = o.timerSupport = o.gui = o.params = o.state = false;
        o.latency = o.tail = o.audioPorts = o.notePorts = o.voiceInfo = false;
        return o;
    }
};

// What the plug-in asked of the host, counted or listed in order. Written from whatever thread
// the plug-in calls on.
struct ClapHostCalls {
    std::atomic<int> requestRestart{0};
    std::atomic<int> requestProcess{0};
    std::atomic<int> requestCallback{0};
    std::atomic<int> requestFlush{0};
    std::atomic<int> markDirty{0};
    std::atomic<int> latencyChanged{0};
    std::atomic<int> tailChanged{0};
    std::atomic<int> voiceInfoChanged{0};
    std::atomic<int> threadChecks{0};
    std::atomic<int> guiClosed{0};
    std::mutex mutex;                          // guards the lists below
    std::vector<std::uint32_t> paramsRescans;  // flags of each rescan
    std::vector<std::uint32_t> paramsClears;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;  // width, height
    std::vector<std::string> logMessages;
    // Host calls made from a thread the interface forbids for them ("rescan off the main thread").
    std::vector<std::string> wrongThread;
};

class ClapHost {
public:
    // Loads the library, initialises it through clap_entry with its own path, checks the factory
    // and the first descriptor, creates the plug-in and runs its init. Throws HostError when any
    // step fails. The calling thread is the main thread from here on.
    explicit ClapHost(const std::string& path, const ClapHostOffer& offer = ClapHostOffer());
    ClapHost(const ClapHost&) = delete;
    ClapHost& operator=(const ClapHost&) = delete;
    // Stops, deactivates and destroys the plug-in, then deinit; the library stays loaded.
    ~ClapHost();

    // What a descriptor lacks, or "" when it is usable: a blank id or name, an id not in
    // reverse-domain form, no feature list.
    static std::string descriptorProblem(const clap::PluginDescriptor* descriptor);

    const clap::PluginEntry& entry() const { return *entryRecord; }
    const clap::PluginFactory& factory() const { return *factoryRecord; }
    const clap::PluginDescriptor& descriptor() const { return *plugin->desc; }
    bool hasFeature(const char* feature) const;
    const clap::Plugin* raw() const { return plugin; }
    ClapHostCalls& calls() { return hostCalls; }

    // The plug-in's extension by id, as it answers get_extension.
    const void* extension(const char* id) const;
    template <class T>
    const T* ext(const char* id) const {
        return static_cast<const T*>(extension(id));
    }
    const clap::PluginAudioPorts* audioPorts() const { return audioPortsExt; }
    const clap::PluginNotePorts* notePorts() const { return notePortsExt; }
    const clap::PluginParams* params() const { return paramsExt; }
    const clap::PluginState* state() const { return stateExt; }
    const clap::PluginLatency* latency() const { return latencyExt; }
    const clap::PluginTail* tail() const { return tailExt; }
    const clap::PluginRender* render() const { return renderExt; }
    const clap::PluginGui* gui() const { return guiExt; }
    const clap::PluginTimerSupport* timerSupport() const { return timerExt; }
    const clap::PluginVoiceInfo* voiceInfo() const { return voiceInfoExt; }

    // ---- lifecycle (main thread, then the audio thread for processing) ----
    bool activate(double rateHz, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();  // stops processing first; harmless when not active
    bool startProcessing();
    void stopProcessing();
    void reset();
    bool isActive() const { return active; }
    bool isProcessing() const { return processing; }

    // One block: stereo outputs (two channels of frames samples), the optional stereo input
    // (null: the input port gets no buffer, as hosts that do not connect it do), the events.
    // Returns the plug-in's status. The audio thread for the plug-in's thread checks.
    std::int32_t process(std::uint32_t frames, float* const* outputs, float* const* inputs, const ClapEventList& in,
                         ClapEventCapture& out);
    // The record as given, for tests of bad host input.
    std::int32_t processRaw(const clap::Process& record);
    // Frames processed so far (the steady time of the next block).
    std::int64_t steadyTime() const { return steady; }

    // ---- params ----
    std::uint32_t paramCount() const;
    bool paramInfo(std::uint32_t index, clap::ParamInfo& info) const;
    bool paramValue(clap::Id id, double& value) const;
    // "" when the plug-in refuses.
    std::string valueToText(clap::Id id, double value) const;
    bool textToValue(clap::Id id, const std::string& text, double& value) const;
    // params flush: on the audio thread when active, else here.
    void flush(const ClapEventList& in, ClapEventCapture& out);

    // ---- state: moved in pieces of at most `piece` bytes, as hosts may ----
    bool saveState(std::vector<std::uint8_t>& bytes, std::size_t piece = 4096);
    bool loadState(const std::vector<std::uint8_t>& bytes, std::size_t piece = 4096);

    // ---- the main-thread loop ----
    // Runs on_main_thread when the plug-in asked for a callback; true when it ran.
    bool runCallback();
    // Fires every registered timer once; the number fired.
    int fireTimers();
    std::vector<std::pair<clap::Id, std::uint32_t>> timers() const;  // id, period in ms

private:
    struct Timer {
        clap::Id id;
        std::uint32_t periodMs;
    };

    static ClapHost* self(const clap::Host* host) { return static_cast<ClapHost*>(host->hostData); }
    static const void* CLAPCALL getExtension(const clap::Host* host, const char* id);
    static void CLAPCALL requestRestart(const clap::Host* host);
    static void CLAPCALL requestProcess(const clap::Host* host);
    static void CLAPCALL requestCallback(const clap::Host* host);
    static void CLAPCALL log(const clap::Host* host, std::int32_t severity, const char* message);
    static bool CLAPCALL isMainThread(const clap::Host* host);
    static bool CLAPCALL isAudioThread(const clap::Host* host);
    static bool CLAPCALL registerTimer(const clap::Host* host, std::uint32_t periodMs, clap::Id* id);
    static bool CLAPCALL unregisterTimer(const clap::Host* host, clap::Id id);
    static void CLAPCALL resizeHintsChanged(const clap::Host* host);
    static bool CLAPCALL requestResize(const clap::Host* host, std::uint32_t width, std::uint32_t height);
    static bool CLAPCALL requestShow(const clap::Host* host);
    static bool CLAPCALL requestHide(const clap::Host* host);
    static void CLAPCALL guiClosed(const clap::Host* host, bool wasDestroyed);
    static void CLAPCALL paramsRescan(const clap::Host* host, std::uint32_t flags);
    static void CLAPCALL paramsClear(const clap::Host* host, clap::Id id, std::uint32_t flags);
    static void CLAPCALL paramsRequestFlush(const clap::Host* host);
    static void CLAPCALL markDirty(const clap::Host* host);
    static void CLAPCALL latencyChanged(const clap::Host* host);
    static void CLAPCALL tailChanged(const clap::Host* host);
    static void CLAPCALL voiceInfoChanged(const clap::Host* host);
    static bool CLAPCALL audioPortsRescanFlagSupported(const clap::Host* host, std::uint32_t flag);
    static void CLAPCALL audioPortsRescan(const clap::Host* host, std::uint32_t flags);
    static std::uint32_t CLAPCALL notePortsDialects(const clap::Host* host);
    static void CLAPCALL notePortsRescan(const clap::Host* host, std::uint32_t flags);

    bool onMainThread() const;
    void noteWrongThread(const char* call, bool mustBeMain);

    SharedLibrary library;
    ClapHostOffer offer;
    ClapHostCalls hostCalls;
    clap::Host hostRecord{};
    const clap::PluginEntry* entryRecord = nullptr;
    const clap::PluginFactory* factoryRecord = nullptr;
    const clap::Plugin* plugin = nullptr;
    bool entryInitialised = false;
    std::thread::id mainThread;
    bool active = false;
    bool processing = false;
    std::int64_t steady = 0;
    std::atomic<bool> callbackPending{false};

    const clap::PluginAudioPorts* audioPortsExt = nullptr;
    const clap::PluginNotePorts* notePortsExt = nullptr;
    const clap::PluginParams* paramsExt = nullptr;
    const clap::PluginState* stateExt = nullptr;
    const clap::PluginLatency* latencyExt = nullptr;
    const clap::PluginTail* tailExt = nullptr;
    const clap::PluginRender* renderExt = nullptr;
    const clap::PluginGui* guiExt = nullptr;
    const clap::PluginTimerSupport* timerExt = nullptr;
    const clap::PluginVoiceInfo* voiceInfoExt = nullptr;

    mutable std::mutex timerMutex;
    std::vector<Timer> timerList;
    clap::Id nextTimerId = 1;
};
