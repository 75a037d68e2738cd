// Loads a built plug-in library and creates instances through its entry point, with a host
// callback that records what the plug-in asks of it.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/vst/VstAbi.h"

struct RecordedCall {
    std::int32_t opcode;
    std::int32_t index;
    float opt;
};

class TestHost {
public:
    TestHost() { current = this; }
    ~TestHost() { current = nullptr; }
    int count(std::int32_t opcode) const {
        int n = 0;
        for (const RecordedCall& c : calls) n += c.opcode == opcode;
        return n;
    }
    static vst::intptr VSTCALL callback(vst::AEffect*, std::int32_t opcode, std::int32_t index,
                                        vst::intptr, void*, float opt) {
        if (!current) return 0;
        current->calls.push_back({opcode, index, opt});
        return opcode == vst::kHostVersion ? current->version : 0;
    }
    std::vector<RecordedCall> calls;
    vst::intptr version = 2400;
    static inline TestHost* current = nullptr;
};

class PluginLibrary {
public:
    explicit PluginLibrary(const char* path) : handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle) error = dlerror();
    }
    ~PluginLibrary() {
        if (handle) dlclose(handle);
    }
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool loaded() const { return handle != nullptr; }
    vst::EntryProc entry(const char* name) const {
        return handle ? reinterpret_cast<vst::EntryProc>(dlsym(handle, name)) : nullptr;
    }
    // A new instance through VSTPluginMain, the name Linux hosts look up first.
    vst::AEffect* create() const {
        vst::EntryProc main = entry("VSTPluginMain");
        return main ? main(&TestHost::callback) : nullptr;
    }
    std::string error;

private:
    void* handle;
};

// Dispatcher shorthands.
inline vst::intptr dispatch(vst::AEffect* e, std::int32_t opcode, std::int32_t index = 0,
                            vst::intptr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

inline std::string textOf(vst::AEffect* e, std::int32_t opcode, std::int32_t index = 0) {
    char text[512] = {};
    dispatch(e, opcode, index, 0, text);
    return text;
}
