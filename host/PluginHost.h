// host/PluginHost.h: hosts one VST 2 plug-in loaded from its shared library, the way a
// sequencer does: entry point, host callback, dispatcher, processEvents and processReplacing.
// Portable; only SharedLibrary knows the operating system.
#pragma once

#include "frame/vst/VstAbi.h"
#include "host/HostListener.h"
#include "host/SharedLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

// One short MIDI message at a frame offset inside the next block.
struct BlockMidiEvent {
    int frameOffset = 0;
    std::uint8_t bytes[3] = {0, 0, 0};
};

// How the host starts the plug-in and what it tells it.
struct HostOptions {
    // The entry point to call; null: "VSTPluginMain", or "main" where that is missing.
    const char* entryName = nullptr;
    // Sends effOpen once the effect is created (tests of the raw record leave it to themselves).
    bool open = true;
    // The answer to the version query (plug-ins may refuse hosts older than they need).
    vst::intptr hostVersion = 2400;
    // Sees every call of the plug-in to the host; must outlive the host.
    HostListener* listener = nullptr;
};

class PluginHost {
public:
    // Loads the library at path and creates the effect; throws HostError when it cannot.
    explicit PluginHost(const std::string& path, const HostOptions& options = HostOptions());
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;
    // close(); the library stays loaded (see SharedLibrary).
    ~PluginHost();

    // Suspends and closes the effect (the plug-in deletes it); later calls do nothing. For hosts
    // that close on a thread of their choosing, or unload the library afterwards.
    void close();
    bool isOpen() const { return aeffect != nullptr; }
    // The entry point the effect was created with.
    const char* entryName() const { return entry; }
    SharedLibrary& library() { return sharedLibrary; }

    const vst::AEffect& effect() const { return *aeffect; }
    // The effect record itself, for callers that make calls this class screens out (the validator).
    vst::AEffect* rawEffect() { return aeffect; }
    bool hasChunks() const { return (aeffect->flags & vst::kFlagProgramChunks) != 0; }
    int numParams() const { return aeffect->numParams; }
    int numPrograms() const { return aeffect->numPrograms; }
    std::string uniqueIdText() const;

    std::string effectName();
    std::string vendorString();
    std::string productString();
    int vendorVersion();

    // Parameter access; indexes outside 0..numParams-1 never reach the plug-in.
    std::string parameterName(int index);
    std::string parameterDisplay(int index);
    std::string parameterLabel(int index);
    float getParameter(int index);
    void setParameter(int index, float normalized);

    int currentProgram();
    void setProgram(int index);  // index within 0..numPrograms-1
    std::string programName();
    void setProgramName(const std::string& name);
    // Names of all programs; asks by index, or selects each program where the plug-in can't answer.
    std::vector<std::string> programNames();

    // The plug-in's state as an opaque chunk (plug-ins with the chunk flag only).
    std::vector<std::uint8_t> getChunk(bool program);
    void setChunk(const std::vector<std::uint8_t>& data, bool program);

    void setSampleRate(double rateHz);
    void setBlockSize(int frames);
    // Quorvelan's render-quality call, before resume: true when the plug-in took it.
    bool requestQuality(bool high);

    // The editor (plug-ins with the editor flag): its size in pixels, false when it has none;
    // opened into the host's window (HWND, X11 Window, NSView*), idled from the host's GUI
    // thread, closed. openEditor returns false when the plug-in refuses.
    bool editorSize(int& width, int& height);
    bool openEditor(void* parentWindow);
    void idleEditor();
    void closeEditor();

    void resume();   // turns the effect on and starts processing
    void suspend();  // the reverse; harmless when not resumed

    // One audio block: events (frame offsets inside the block, in order), then the audio.
    // inputs and outputs hold numInputs and numOutputs channel pointers of frames samples.
    void processBlock(const std::vector<BlockMidiEvent>& events, float** inputs, float** outputs, int frames);
    // The events alone, as one processEvents call (for hosts that render by other means).
    void sendEvents(const std::vector<BlockMidiEvent>& events);

    int updateDisplayCount() const { return updateDisplays; }

private:
    static vst::intptr VSTCALL hostCallback(vst::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                            vst::intptr value, void* ptr, float opt);
    vst::intptr answer(std::int32_t opcode, std::int32_t index, vst::intptr value, void* ptr, float opt);
    vst::intptr dispatch(std::int32_t opcode, std::int32_t index = 0, vst::intptr value = 0, void* ptr = nullptr,
                         float opt = 0.0f);
    std::string dispatchText(std::int32_t opcode, std::int32_t index = 0);
    bool validParameter(int index) const { return index >= 0 && index < aeffect->numParams; }

    SharedLibrary sharedLibrary;
    HostOptions options;
    const char* entry = "";
    vst::AEffect* aeffect = nullptr;
    double sampleRate = 44100.0;
    int blockSize = 512;
    bool running = false;
    int updateDisplays = 0;
    std::vector<vst::VstMidiEvent> midiEvents;
    std::vector<vst::intptr> eventList;  // a VstEvents record with its pointer array
};
