// host/Vst3HostObject.h: the reference counting and interface lookup shared by the host-side
// VST 3 objects. The test host owns them by value, so a count reaching zero deletes nothing;
// the count only lets tests see that the plug-in balances its addRef and release.
#pragma once

#include <atomic>

#include "frame/vst3/Vst3Abi.h"

// Answers queryInterface for FUnknown and the one interface I, which the object derives from.
template <class I>
class Vst3HostObject : public I {
public:
    vst3::tresult VST3CALL queryInterface(const vst3::TUID interfaceId, void** obj) override {
        if (!obj) return vst3::kInvalidArgument;
        if (vst3::sameUid(interfaceId, vst3::FUnknown::iid) || vst3::sameUid(interfaceId, I::iid)) {
            *obj = static_cast<I*>(this);
            addRef();
            return vst3::kResultOk;
        }
        *obj = nullptr;
        return vst3::kNoInterface;
    }
    vst3::uint32 VST3CALL addRef() override { return ++references; }
    vst3::uint32 VST3CALL release() override { return --references; }
    int referenceCount() const { return static_cast<int>(references.load()); }

protected:
    std::atomic<vst3::uint32> references{1};
};
