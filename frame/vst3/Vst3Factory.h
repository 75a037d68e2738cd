// frame/vst3/Vst3Factory.h: the module's plug-in factory: one class, the instrument (component
// and controller in one object), described in the three forms hosts ask for.
#pragma once

#include <atomic>

#include "frame/vst3/Vst3Abi.h"
#include "frame/vst3/Vst3Component.h"

// What the entry point tells the factory about its class. The texts are static.
struct Vst3ClassConfig {
    vst3::Uid classId;
    const char* name;
    const char* vendor;
    const char* version;
    const char* url;
    const char* email;
    const char* subCategories;
    Vst3Component::Factory create;
    Vst3Component::EventDescriptor descriptor;
};

class Vst3Factory : public vst3::IPluginFactory3 {
public:
    explicit Vst3Factory(const Vst3ClassConfig& config) : config(config) {}

    vst3::tresult VST3CALL queryInterface(const vst3::TUID interfaceId, void** obj) override;
    // Counted for the hosts' balance only: the entry point keeps the one factory for the
    // library's lifetime.
    vst3::uint32 VST3CALL addRef() override { return ++references; }
    vst3::uint32 VST3CALL release() override { return --references; }

    vst3::tresult VST3CALL getFactoryInfo(vst3::PFactoryInfo* info) override;
    vst3::int32 VST3CALL countClasses() override { return 1; }
    vst3::tresult VST3CALL getClassInfo(vst3::int32 index, vst3::PClassInfo* info) override;
    vst3::tresult VST3CALL createInstance(vst3::FIDString classId, vst3::FIDString interfaceId, void** obj) override;
    vst3::tresult VST3CALL getClassInfo2(vst3::int32 index, vst3::PClassInfo2* info) override;
    vst3::tresult VST3CALL getClassInfoUnicode(vst3::int32 index, vst3::PClassInfoW* info) override;
    vst3::tresult VST3CALL setHostContext(vst3::FUnknown* context) override { return vst3::kResultOk; }

private:
    const Vst3ClassConfig& config;
    std::atomic<vst3::uint32> references{0};
};
