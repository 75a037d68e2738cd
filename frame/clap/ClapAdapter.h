// frame/clap/ClapAdapter.h: runs the instrument as a CLAP plug-in: the plug-in record and its
// extensions (audio-ports, note-ports, params, state, latency, tail, render, gui, timer-support,
// voice-info), translating the host's calls and events into the instrument's interface and the
// instrument's reports (editor gestures, ended notes, program changes) into CLAP events and host
// calls. Holds no musical logic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/InstrumentEvent.h"
#include "frame/InstrumentHost.h"
#include "frame/NoteEnd.h"
#include "frame/clap/ClapAbi.h"
#include "frame/clap/ClapEditQueue.h"

class ClapEditor;
class ClapParameterMap;
class Instrument;
enum class RenderQuality : std::int32_t;

class ClapAdapter : public InstrumentHost {
public:
    // Builds the instrument around its host; null when it cannot.
    using Factory = Instrument* (*)(InstrumentHost* host);

    // Events handed to the instrument in one call; a longer list goes over in several.
    static constexpr std::int32_t kEventCapacity = 1024;
    // Ended notes reported per piece; more are reported with later pieces.
    static constexpr std::int32_t kNoteEndCapacity = 128;
    // The longest piece the instrument renders in one call: hosts may announce up to INT32_MAX
    // frames, and blocks beyond the announcement are cut into pieces of this length at most.
    static constexpr std::uint32_t kMaxPiece = 8192;
    // The editor's timer (through the host's timer-support), in milliseconds.
    static constexpr std::uint32_t kTimerPeriodMs = 20;

    // The factory's create_plugin: the record for host, or null. Nothing of the instrument is
    // built before the host's init call.
    static const clap::Plugin* create(const clap::Host* host, const clap::PluginDescriptor* descriptor,
                                      Factory factory);

    ~ClapAdapter() override;
    ClapAdapter(const ClapAdapter&) = delete;
    ClapAdapter& operator=(const ClapAdapter&) = delete;

    // ---- InstrumentHost --------------------------------------------------------------------
    void beginEdit(std::int32_t index) override;
    void performEdit(std::int32_t index, float normalized) override;
    void endEdit(std::int32_t index) override;
    void parametersChanged() override;
    bool requestEditorResize(std::int32_t width, std::int32_t height) override;

private:
    ClapAdapter(const clap::Host* host, const clap::PluginDescriptor* descriptor, Factory factory);
    static ClapAdapter* self(const clap::Plugin* plugin);

    // ---- clap_plugin -----------------------------------------------------------------------
    static bool CLAPCALL init(const clap::Plugin* plugin);
    static void CLAPCALL destroy(const clap::Plugin* plugin);
    static bool CLAPCALL activate(const clap::Plugin* plugin, double rateHz, std::uint32_t minFrames,
                                  std::uint32_t maxFrames);
    static void CLAPCALL deactivate(const clap::Plugin* plugin);
    static bool CLAPCALL startProcessing(const clap::Plugin* plugin);
    static void CLAPCALL stopProcessing(const clap::Plugin* plugin);
    static void CLAPCALL reset(const clap::Plugin* plugin);
    static std::int32_t CLAPCALL process(const clap::Plugin* plugin, const clap::Process* process);
    static const void* CLAPCALL getExtension(const clap::Plugin* plugin, const char* id);
    static void CLAPCALL onMainThread(const clap::Plugin* plugin);

    // ---- extensions ------------------------------------------------------------------------
    static std::uint32_t CLAPCALL audioPortCount(const clap::Plugin* plugin, bool isInput);
    static bool CLAPCALL audioPortGet(const clap::Plugin* plugin, std::uint32_t index, bool isInput,
                                      clap::AudioPortInfo* info);
    static std::uint32_t CLAPCALL notePortCount(const clap::Plugin* plugin, bool isInput);
    static bool CLAPCALL notePortGet(const clap::Plugin* plugin, std::uint32_t index, bool isInput,
                                     clap::NotePortInfo* info);
    static std::uint32_t CLAPCALL paramCount(const clap::Plugin* plugin);
    static bool CLAPCALL paramInfo(const clap::Plugin* plugin, std::uint32_t position, clap::ParamInfo* info);
    static bool CLAPCALL paramValue(const clap::Plugin* plugin, clap::Id id, double* value);
    static bool CLAPCALL valueToText(const clap::Plugin* plugin, clap::Id id, double value, char* text,
                                     std::uint32_t capacity);
    static bool CLAPCALL textToValue(const clap::Plugin* plugin, clap::Id id, const char* text, double* value);
    static void CLAPCALL flush(const clap::Plugin* plugin, const clap::InputEvents* in, const clap::OutputEvents* out);
    static bool CLAPCALL saveState(const clap::Plugin* plugin, const clap::OutputStream* stream);
    static bool CLAPCALL loadState(const clap::Plugin* plugin, const clap::InputStream* stream);
    static std::uint32_t CLAPCALL latency(const clap::Plugin* plugin);
    static std::uint32_t CLAPCALL tail(const clap::Plugin* plugin);
    static bool CLAPCALL hasHardRealtimeRequirement(const clap::Plugin* plugin);
    static bool CLAPCALL setRenderMode(const clap::Plugin* plugin, std::int32_t mode);
    static bool CLAPCALL voiceInfo(const clap::Plugin* plugin, clap::VoiceInfo* info);
    static void CLAPCALL onTimer(const clap::Plugin* plugin, clap::Id timer);
    static bool CLAPCALL guiIsApiSupported(const clap::Plugin* plugin, const char* api, bool isFloating);
    static bool CLAPCALL guiGetPreferredApi(const clap::Plugin* plugin, const char** api, bool* isFloating);
    static bool CLAPCALL guiCreate(const clap::Plugin* plugin, const char* api, bool isFloating);
    static void CLAPCALL guiDestroy(const clap::Plugin* plugin);
    static bool CLAPCALL guiSetScale(const clap::Plugin* plugin, double scale);
    static bool CLAPCALL guiGetSize(const clap::Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    static bool CLAPCALL guiCanResize(const clap::Plugin* plugin);
    static bool CLAPCALL guiGetResizeHints(const clap::Plugin* plugin, clap::GuiResizeHints* hints);
    static bool CLAPCALL guiAdjustSize(const clap::Plugin* plugin, std::uint32_t* width, std::uint32_t* height);
    static bool CLAPCALL guiSetSize(const clap::Plugin* plugin, std::uint32_t width, std::uint32_t height);
    static bool CLAPCALL guiSetParent(const clap::Plugin* plugin, const clap::Window* window);
    static bool CLAPCALL guiSetTransient(const clap::Plugin* plugin, const clap::Window* window);
    static void CLAPCALL guiSuggestTitle(const clap::Plugin* plugin, const char* title);
    static bool CLAPCALL guiShow(const clap::Plugin* plugin);
    static bool CLAPCALL guiHide(const clap::Plugin* plugin);

    // ---- audio thread ----------------------------------------------------------------------
    // One host event as the instrument's; false for events it has no use for.
    bool translate(const clap::EventHeader& header, std::int32_t frame, InstrumentEvent& event) const;
    // Hands the collected events over and renders [start, start + frames) of the block.
    void renderPiece(std::uint32_t start, std::uint32_t frames, float* const* outputs, const float* const* inputs,
                     const clap::OutputEvents* out);
    // The editor's gestures since the last call, as gesture and value events at time.
    void pushEdits(const clap::OutputEvents* out, std::uint32_t time);
    static bool push(const clap::OutputEvents* out, const clap::EventHeader& event);
    void applyPendingQuality();

    const clap::Host* host;
    Factory factory;
    clap::Plugin record{};
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<ClapParameterMap> parameters;
    std::unique_ptr<ClapEditor> editor;
    std::int32_t voicesIndex = -1;  // the parameter whose display is the voice count

    // The host's extensions (null where it offers none).
    const clap::HostParams* hostParams = nullptr;
    const clap::HostLatency* hostLatency = nullptr;
    const clap::HostState* hostState = nullptr;
    const clap::HostThreadCheck* hostThreadCheck = nullptr;

    bool active = false;
    std::uint32_t maxPiece = 0;
    std::uint32_t reportedLatency = 0;
    std::int32_t pendingQuality = -1;  // a render mode taken while active, for the next activate

    // Preallocated at activate: events of one piece, ended notes, the input copy (the host may
    // hand an input that is also an output) and the output the host did not give.
    std::vector<InstrumentEvent> events;
    std::int32_t eventCount = 0;
    std::vector<NoteEnd> noteEnds;
    std::vector<float> inputCopy;    // 2 x maxPiece
    std::vector<float> outputSpare;  // 2 x maxPiece

    ClapEditQueue edits;
    std::atomic<bool> rescanValues{false};  // answered on the main thread
};
