// host/Vst3Host.h: hosts one VST 3 instrument the way a sequencer does: loads the module, walks
// the factory, creates the component and its controller (connected when they are two objects),
// sets up processing, sends notes and parameter queues, saves and restores state, and opens the
// editor in a window of ours with a run loop of ours. Portable; Vst3Module and the event wait
// know the operating system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/vst3/Vst3Abi.h"
#include "host/Vst3ComponentHandler.h"
#include "host/Vst3EventList.h"
#include "host/Vst3HostContext.h"
#include "host/Vst3Module.h"
#include "host/Vst3ParameterChanges.h"
#include "host/Vst3PlugFrame.h"

// A note on or off at a frame offset inside the next block.
struct Vst3Note {
    int frameOffset = 0;
    int pitch = 60;
    float velocity = 0.8f;  // 0..1
    bool on = true;
    int channel = 0;
};

// One point of a parameter queue in the next block.
struct Vst3Point {
    vst3::ParamID id = 0;
    int frameOffset = 0;
    double value = 0.0;
};

// A factory class as the host reads it (Unicode info where the factory offers it).
struct Vst3ClassEntry {
    vst3::Uid cid;
    std::string category;
    std::string name;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    int cardinality = 0;
};

std::string toUtf8(const vst3::char16* text, int limit = 128);
void toUtf16(const std::string& text, vst3::char16* out, int limit = 128);

class Vst3Host {
public:
    // Loads the bundle (or library) and creates its first audio class, with the controller;
    // throws HostError when it cannot.
    explicit Vst3Host(const std::string& path);
    Vst3Host(const Vst3Host&) = delete;
    Vst3Host& operator=(const Vst3Host&) = delete;
    // Stops processing, closes the editor, terminates and releases both parts.
    ~Vst3Host();

    const std::vector<Vst3ClassEntry>& classes() const { return classList; }
    vst3::PFactoryInfo factoryInfo() const { return info; }
    Vst3Module& module() { return *loaded; }
    vst3::IComponent* component() { return componentPart; }
    vst3::IAudioProcessor* processor() { return processorPart; }
    vst3::IEditController* controller() { return controllerPart; }
    bool isSplit() const { return split; }
    // Asks a part for an interface; the answer carries one reference the caller releases.
    template <class I>
    I* query(vst3::FUnknown* part) {
        void* obj = nullptr;
        if (!part || part->queryInterface(I::iid.data(), &obj) != vst3::kResultOk) return nullptr;
        return static_cast<I*>(obj);
    }

    // Processing. setup() stops processing first when it runs, and restarts it only by start().
    vst3::tresult setup(double rateHz, int maxBlock, int processMode = vst3::kRealtime);
    void start();
    void stop();
    bool isRunning() const { return running; }
    int maxBlock() const { return setupBlock; }
    double sampleRate() const { return setupRate; }
    int processMode() const { return setupMode; }
    // One block of 32-bit audio: outputs are two channel pointers of frames samples; auxInputs
    // two more for the external input, or null (then the aux bus gets silent buffers).
    vst3::tresult process(const std::vector<Vst3Note>& notes, const std::vector<Vst3Point>& points, float** outputs,
                          int frames, float** auxInputs = nullptr);
    // The same without notes or points, in blocks of maxBlock, frames long in all.
    std::vector<float> renderInterleaved(int frames);

    // State: the component's bytes; loading passes them to the controller as well.
    std::vector<std::uint8_t> saveState();
    bool loadState(const std::vector<std::uint8_t>& bytes);

    // The controller.
    std::vector<vst3::ParameterInfo> parameters();
    std::string paramText(vst3::ParamID id, double normalized);
    bool paramFromText(vst3::ParamID id, const std::string& text, double& normalized);
    vst3::ParamID midiAssignment(int channel, int controller);  // kNoParamId when unmapped
    std::vector<std::string> programNames(vst3::ProgramListID& listId);
    Vst3ComponentHandler& handler() { return componentHandler; }

    // The editor in the host's window (X11 Window id, HWND); false when there is none.
    bool openEditor(void* parentWindow, vst3::ViewRect& size);
    vst3::IPlugView* view() { return plugView; }
    Vst3PlugFrame& frame() { return plugFrame; }
    void runEditor(int milliseconds) { plugFrame.runFor(milliseconds); }
    void closeEditor();

private:
    void readClasses();
    void createParts(const vst3::Uid& cid);

    std::unique_ptr<Vst3Module> loaded;
    vst3::PFactoryInfo info{};
    std::vector<Vst3ClassEntry> classList;
    Vst3PlugFrame plugFrame;
    Vst3HostContext context{&plugFrame};
    Vst3ComponentHandler componentHandler;
    vst3::IComponent* componentPart = nullptr;
    vst3::IAudioProcessor* processorPart = nullptr;
    vst3::IEditController* controllerPart = nullptr;
    vst3::IConnectionPoint* componentPoint = nullptr;
    vst3::IConnectionPoint* controllerPoint = nullptr;
    vst3::IPlugView* plugView = nullptr;
    bool split = false;
    bool active = false;
    bool running = false;
    int setupBlock = 512;
    double setupRate = 44100.0;
    int setupMode = vst3::kRealtime;
    Vst3EventList events;
    Vst3ParameterChanges changes;
    std::vector<float> silence;
};
