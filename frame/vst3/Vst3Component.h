// frame/vst3/Vst3Component.h: runs the instrument as a VST 3 plug-in: one object that is both
// the processor (IComponent, IAudioProcessor) and the controller (IEditController, IMidiMapping,
// IUnitInfo), so hosts find the controller on the component and connect nothing. Translates the
// host's calls, events and parameter queues into the instrument's interface, and the instrument's
// reports (editor gestures, bulk changes, latency, resize) into host calls. Holds no musical logic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/InstrumentHost.h"
#include "frame/vst3/Vst3Abi.h"
#include "frame/vst3/Vst3ParameterMap.h"

class Instrument;
class Vst3EventReader;
class Vst3PlugView;

// IComponent and IEditController both have setState and getState with the same signature; one
// object serving both tells them apart through these, which give each its own name.
struct Vst3ComponentState : vst3::IComponent {
    vst3::tresult VST3CALL setState(vst3::IBStream* state) final { return componentSetState(state); }
    vst3::tresult VST3CALL getState(vst3::IBStream* state) final { return componentGetState(state); }
    virtual vst3::tresult componentSetState(vst3::IBStream* state) = 0;
    virtual vst3::tresult componentGetState(vst3::IBStream* state) = 0;
};
struct Vst3ControllerState : vst3::IEditController {
    vst3::tresult VST3CALL setState(vst3::IBStream* state) final { return controllerSetState(state); }
    vst3::tresult VST3CALL getState(vst3::IBStream* state) final { return controllerGetState(state); }
    virtual vst3::tresult controllerSetState(vst3::IBStream* state) = 0;
    virtual vst3::tresult controllerGetState(vst3::IBStream* state) = 0;
};

class Vst3Component : public Vst3ComponentState,
                      public vst3::IAudioProcessor,
                      public Vst3ControllerState,
                      public vst3::IMidiMapping,
                      public vst3::IUnitInfo,
                      public vst3::IProcessContextRequirements,
                      public vst3::ITimerHandler,
                      public InstrumentHost {
public:
    // Builds the instrument around its host; null when it cannot. editorContext receives
    // whatever the entry point needs later to find the editor's window (opaque here).
    using Factory = Instrument* (*)(InstrumentHost* host, void** editorContext);
    // The open editor's window-system connection, for the host's run loop to watch: -1 when
    // there is none (Windows, or no editor open). May be null.
    using EventDescriptor = int (*)(void* editorContext);

    // The period of our timers in the host's run loop, in milliseconds.
    static constexpr vst3::uint64 kTimerPeriodMs = 20;
    // The most a state stream may hold: anything longer is not ours.
    static constexpr std::int32_t kStateLimit = 64 << 20;

    // UI thread. A new component with one reference, or null when the instrument cannot be built.
    static Vst3Component* create(Factory factory, EventDescriptor descriptor);

    // ---- FUnknown --------------------------------------------------------------------------
    vst3::tresult VST3CALL queryInterface(const vst3::TUID interfaceId, void** obj) override;
    vst3::uint32 VST3CALL addRef() override;
    vst3::uint32 VST3CALL release() override;

    // ---- IPluginBase (both parts) ----------------------------------------------------------
    vst3::tresult VST3CALL initialize(vst3::FUnknown* context) override;
    vst3::tresult VST3CALL terminate() override;

    // ---- IComponent ------------------------------------------------------------------------
    vst3::tresult VST3CALL getControllerClassId(vst3::TUID classId) override;
    vst3::tresult VST3CALL setIoMode(vst3::IoMode mode) override;
    vst3::int32 VST3CALL getBusCount(vst3::MediaType type, vst3::BusDirection dir) override;
    vst3::tresult VST3CALL getBusInfo(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                      vst3::BusInfo* bus) override;
    vst3::tresult VST3CALL getRoutingInfo(vst3::RoutingInfo* inInfo, vst3::RoutingInfo* outInfo) override;
    vst3::tresult VST3CALL activateBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 index,
                                       vst3::TBool state) override;
    vst3::tresult VST3CALL setActive(vst3::TBool state) override;
    // The state: the instrument's bank bytes, the same as VST 2 stores.
    vst3::tresult componentSetState(vst3::IBStream* state) override;
    vst3::tresult componentGetState(vst3::IBStream* state) override;

    // ---- IAudioProcessor -------------------------------------------------------------------
    vst3::tresult VST3CALL setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                              vst3::SpeakerArrangement* outputs, vst3::int32 numOuts) override;
    vst3::tresult VST3CALL getBusArrangement(vst3::BusDirection dir, vst3::int32 index,
                                             vst3::SpeakerArrangement& arr) override;
    vst3::tresult VST3CALL canProcessSampleSize(vst3::int32 symbolicSampleSize) override;
    vst3::uint32 VST3CALL getLatencySamples() override;
    vst3::tresult VST3CALL setupProcessing(vst3::ProcessSetup& setup) override;
    vst3::tresult VST3CALL setProcessing(vst3::TBool state) override;
    // Audio thread: never allocates, takes no lock but the instrument's parameter lock.
    vst3::tresult VST3CALL process(vst3::ProcessData& data) override;
    vst3::uint32 VST3CALL getTailSamples() override;

    // ---- IEditController -------------------------------------------------------------------
    vst3::tresult VST3CALL setComponentState(vst3::IBStream* state) override;
    // The controller's own state: it has none, the component's bytes carry everything.
    vst3::tresult controllerSetState(vst3::IBStream* state) override;
    vst3::tresult controllerGetState(vst3::IBStream* state) override;
    vst3::int32 VST3CALL getParameterCount() override;
    vst3::tresult VST3CALL getParameterInfo(vst3::int32 paramIndex, vst3::ParameterInfo& info) override;
    vst3::tresult VST3CALL getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                                 vst3::String128 string) override;
    vst3::tresult VST3CALL getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                 vst3::ParamValue& valueNormalized) override;
    vst3::ParamValue VST3CALL normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::ParamValue VST3CALL plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
    vst3::ParamValue VST3CALL getParamNormalized(vst3::ParamID id) override;
    vst3::tresult VST3CALL setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult VST3CALL setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* VST3CALL createView(vst3::FIDString name) override;

    // ---- IMidiMapping ----------------------------------------------------------------------
    vst3::tresult VST3CALL getMidiControllerAssignment(vst3::int32 busIndex, vst3::int16 channel,
                                                       vst3::CtrlNumber number, vst3::ParamID& id) override;

    // ---- IUnitInfo -------------------------------------------------------------------------
    vst3::int32 VST3CALL getUnitCount() override { return 1; }
    vst3::tresult VST3CALL getUnitInfo(vst3::int32 unitIndex, vst3::UnitInfo& info) override;
    vst3::int32 VST3CALL getProgramListCount() override { return 1; }
    vst3::tresult VST3CALL getProgramListInfo(vst3::int32 listIndex, vst3::ProgramListInfo& info) override;
    vst3::tresult VST3CALL getProgramName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                          vst3::String128 name) override;
    vst3::tresult VST3CALL getProgramInfo(vst3::ProgramListID listId, vst3::int32 programIndex,
                                          vst3::CString attributeId, vst3::String128 attributeValue) override;
    vst3::tresult VST3CALL hasProgramPitchNames(vst3::ProgramListID listId, vst3::int32 programIndex) override;
    vst3::tresult VST3CALL getProgramPitchName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                               vst3::int16 midiPitch, vst3::String128 name) override;
    vst3::UnitID VST3CALL getSelectedUnit() override { return vst3::kRootUnitId; }
    vst3::tresult VST3CALL selectUnit(vst3::UnitID unitId) override;
    vst3::tresult VST3CALL getUnitByBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 busIndex,
                                        vst3::int32 channel, vst3::UnitID& unitId) override;
    vst3::tresult VST3CALL setUnitProgramData(vst3::int32 listOrUnitId, vst3::int32 programIndex,
                                              vst3::IBStream* data) override;

    // ---- IProcessContextRequirements, ITimerHandler ------------------------------------------
    vst3::uint32 VST3CALL getProcessContextRequirements() override { return 0; }
    void VST3CALL onTimer() override { deliverPending(); }

    // ---- InstrumentHost --------------------------------------------------------------------
    void beginEdit(std::int32_t index) override;
    void performEdit(std::int32_t index, float normalized) override;
    void endEdit(std::int32_t index) override;
    void parametersChanged() override;
    bool requestEditorResize(std::int32_t width, std::int32_t height) override;
    void latencyChanged() override;

    // ---- for the view (UI thread) ------------------------------------------------------------
    Instrument& getInstrument() { return *instrument; }
    // The run loop the host context offered, or null.
    vst3::IRunLoop* contextRunLoop() const { return runLoop; }
    EventDescriptor eventDescriptor() const { return descriptor; }
    void* getEditorContext() const { return editorContext; }
    void viewClosed(Vst3PlugView* closing);
    // Tells the host what the audio thread could not (values changed by a program change).
    void deliverPending();

private:
    Vst3Component(Factory factory, EventDescriptor descriptor);
    virtual ~Vst3Component();
    std::int32_t programNumber(double normalized) const;
    void restart(vst3::int32 flags);

    std::atomic<vst3::uint32> references{1};
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<Vst3ParameterMap> parameters;
    std::unique_ptr<Vst3EventReader> reader;
    std::atomic<double> controllerValues[Vst3ParameterMap::kControllerCount];
    EventDescriptor descriptor;
    void* editorContext = nullptr;
    vst3::FUnknown* hostContext = nullptr;
    vst3::IRunLoop* runLoop = nullptr;
    vst3::IComponentHandler* handler = nullptr;
    Vst3PlugView* view = nullptr;
    std::atomic<bool> pendingValues{false};
    bool auxInputActive = false;
    std::int32_t programs = 0;
};
