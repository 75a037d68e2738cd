// Instances of a built plug-in made through its entry point by the shared PluginHost, with a
// recorder of everything the plug-in asks of the host. The tests work on the raw effect record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/vst/VstAbi.h"
#include "host/HostError.h"
#include "host/HostListener.h"
#include "host/PluginHost.h"

struct RecordedCall {
    std::int32_t opcode;
    std::int32_t index;
    float opt;
};

// Records every host call of the instances it creates (single-threaded use).
class TestHost : public HostListener {
public:
    int count(std::int32_t opcode) const {
        int n = 0;
        for (const RecordedCall& c : calls) n += c.opcode == opcode;
        return n;
    }
    void hostCalled(std::int32_t opcode, std::int32_t index, vst::intptr, void*, float opt) override {
        calls.push_back({opcode, index, opt});
    }
    // A new instance through the entry point (null: VSTPluginMain, the name Linux hosts look up
    // first), created but not yet opened; closed when released. Throws HostError.
    std::unique_ptr<PluginHost> create(const char* path, const char* entryName = nullptr) {
        HostOptions options;
        options.entryName = entryName;
        options.open = false;
        options.hostVersion = version;
        options.listener = this;
        return std::make_unique<PluginHost>(path, options);
    }
    std::vector<RecordedCall> calls;
    vst::intptr version = 2400;
};

// Dispatcher shorthands.
inline vst::intptr dispatch(vst::AEffect* e, std::int32_t opcode, std::int32_t index = 0, vst::intptr value = 0,
                            void* ptr = nullptr, float opt = 0.0f) {
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

inline std::string textOf(vst::AEffect* e, std::int32_t opcode, std::int32_t index = 0) {
    char text[512] = {};
    dispatch(e, opcode, index, 0, text);
    return text;
}
