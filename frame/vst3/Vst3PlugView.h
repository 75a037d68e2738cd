// frame/vst3/Vst3PlugView.h: the instrument's editor as a VST 3 view: a child of the host's
// window (X11 or Win32), sized by the instrument, scaled on the host's content-scale call. On
// Linux it runs on the host's run loop (a timer, and the window system's connection when the
// instrument names it); no thread of ours.
#pragma once

#include <atomic>
#include <cstdint>

#include "frame/vst3/Vst3Abi.h"

class Vst3Component;

class Vst3PlugView final : public vst3::IPlugView,
                           public vst3::IPlugViewContentScaleSupport,
                           public vst3::ITimerHandler,
                           public vst3::IEventHandler {
public:
    // UI thread; holds a reference to its component until released.
    explicit Vst3PlugView(Vst3Component& owner);

    vst3::tresult VST3CALL queryInterface(const vst3::TUID interfaceId, void** obj) override;
    vst3::uint32 VST3CALL addRef() override;
    vst3::uint32 VST3CALL release() override;

    vst3::tresult VST3CALL isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult VST3CALL attached(void* parent, vst3::FIDString type) override;
    vst3::tresult VST3CALL removed() override;
    vst3::tresult VST3CALL onWheel(float distance) override { return vst3::kResultFalse; }
    vst3::tresult VST3CALL onKeyDown(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3CALL onKeyUp(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override {
        return vst3::kResultFalse;
    }
    vst3::tresult VST3CALL getSize(vst3::ViewRect* size) override;
    vst3::tresult VST3CALL onSize(vst3::ViewRect* newSize) override;
    vst3::tresult VST3CALL onFocus(vst3::TBool state) override { return vst3::kResultOk; }
    vst3::tresult VST3CALL setFrame(vst3::IPlugFrame* frame) override;
    vst3::tresult VST3CALL canResize() override { return vst3::kResultFalse; }
    vst3::tresult VST3CALL checkSizeConstraint(vst3::ViewRect* rect) override;

    vst3::tresult VST3CALL setContentScaleFactor(float factor) override;

    void VST3CALL onTimer() override;
    void VST3CALL onFDIsSet(int fd) override;

    // The instrument asks for a new size: the host's frame resizes, then calls onSize.
    bool requestResize(std::int32_t width, std::int32_t height);

private:
    ~Vst3PlugView();
    void stopRunLoop();

    std::atomic<vst3::uint32> references{1};
    Vst3Component& owner;
    vst3::IPlugFrame* frame = nullptr;
    vst3::IRunLoop* runLoop = nullptr;
    int descriptor = -1;
    bool isAttached = false;
};
