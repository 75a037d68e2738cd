// frame/vst3/Vst3PlugView.cpp
#include "frame/vst3/Vst3PlugView.h"

#include <cmath>
#include <cstring>

#include "frame/Instrument.h"
#include "frame/vst3/Vst3Component.h"

using namespace vst3;

namespace {
#if defined(_WIN32)
// isPlatformTypeSupported and attached accept exactly this one window type: an HWND on Windows, an
// X11 embed window id elsewhere.
constexpr const char* kPlatformType = kPlatformTypeHWND;
#else
constexpr const char* kPlatformType = kPlatformTypeX11EmbedWindowID;
#endif
}  // namespace

Vst3PlugView::Vst3PlugView(Vst3Component& owner) : owner(owner) {
    // The view keeps its component alive; the destructor's last step releases it.
    static_cast<IComponent&>(owner).addRef();
}

Vst3PlugView::~Vst3PlugView() {
    // A view released while still attached first stops its timers and closes the editor, and only
    // then tells the owner it is gone.
    if (isAttached) removed();
    owner.viewClosed(this);
    // Released last, because this may destroy the owner that viewClosed has just used.
    static_cast<IComponent&>(owner).release();
}

tresult VST3CALL Vst3PlugView::queryInterface(const TUID interfaceId, void** obj) {
    if (!obj) return kInvalidArgument;
    void* found = nullptr;
    // Each interface gets its own static_cast, so the caller receives the pointer of that
    // interface's base subobject.
    if (sameUid(interfaceId, FUnknown::iid) || sameUid(interfaceId, IPlugView::iid))
        found = static_cast<IPlugView*>(this);
    else if (sameUid(interfaceId, IPlugViewContentScaleSupport::iid))
        found = static_cast<IPlugViewContentScaleSupport*>(this);
    else if (sameUid(interfaceId, ITimerHandler::iid)) found = static_cast<ITimerHandler*>(this);
    else if (sameUid(interfaceId, IEventHandler::iid)) found = static_cast<IEventHandler*>(this);
    *obj = found;
    if (!found) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 VST3CALL Vst3PlugView::addRef() {
    return references.fetch_add(1) + 1;
}

uint32 VST3CALL Vst3PlugView::release() {
    // fetch_sub returns the count before the decrement; the result is kept in a local, so nothing
    // reads a member after delete.
    const uint32 left = references.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

tresult VST3CALL Vst3PlugView::isPlatformTypeSupported(FIDString type) {
    // A null type string is refused without calling strcmp.
    return type && std::strcmp(type, kPlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult VST3CALL Vst3PlugView::attached(void* parent, FIDString type) {
    // A second attach, a null parent or a foreign window type is refused, and the editor stays
    // closed.
    if (isAttached || !parent || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    if (!owner.getInstrument().openEditor(parent)) return kResultFalse;
    isAttached = true;
#if !defined(_WIN32)
    // The host's run loop: from the frame, else the one the host context offered.
    void* loop = nullptr;
    // queryInterface already counts the frame's loop, while the context's loop is counted by hand
    // below, so stopRunLoop's single release balances either one.
    if (frame && frame->queryInterface(IRunLoop::iid.data(), &loop) == kResultOk && loop) {
        runLoop = static_cast<IRunLoop*>(loop);
    } else if (IRunLoop* context = owner.contextRunLoop()) {
        runLoop = context;
        runLoop->addRef();
    }
    if (runLoop) {
        runLoop->registerTimer(this, Vst3Component::kTimerPeriodMs);
        if (Vst3Component::EventDescriptor find = owner.eventDescriptor()) {
            // The owner's callback names the descriptor of the editor's window-system connection;
            // a negative value means there is none, so only the timer is registered.
            descriptor = find(owner.getEditorContext());
            if (descriptor >= 0) runLoop->registerEventHandler(this, descriptor);
        }
    }
#endif
    return kResultOk;
}

void Vst3PlugView::stopRunLoop() {
    if (!runLoop) return;
    // The handlers are removed before the loop is released. descriptor returns to -1 so a later
    // attach starts clean.
    if (descriptor >= 0) runLoop->unregisterEventHandler(this);
    descriptor = -1;
    runLoop->unregisterTimer(this);
    runLoop->release();
    runLoop = nullptr;
}

tresult VST3CALL Vst3PlugView::removed() {
    // Returning false when not attached keeps the host's call and the destructor's call from
    // closing the editor twice.
    if (!isAttached) return kResultFalse;
    stopRunLoop();
    owner.getInstrument().closeEditor();
    isAttached = false;
    return kResultOk;
}

tresult VST3CALL Vst3PlugView::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    std::int32_t width = 0, height = 0;
    if (!owner.getInstrument().getEditorSize(width, height)) return kResultFalse;
    *size = ViewRect{0, 0, width, height};
    return kResultOk;
}

tresult VST3CALL Vst3PlugView::onSize(ViewRect* newSize) {
    return newSize ? kResultOk : kInvalidArgument;
}

tresult VST3CALL Vst3PlugView::setFrame(IPlugFrame* newFrame) {
    // Not counted: the host's frame outlives the view.
    frame = newFrame;
    return kResultOk;
}

tresult VST3CALL Vst3PlugView::checkSizeConstraint(ViewRect* rect) {
    if (!rect) return kInvalidArgument;
    ViewRect size{};
    if (getSize(&size) != kResultOk) return kResultFalse;
    // The size is fixed: every proposal becomes it.
    rect->right = rect->left + size.right;
    rect->bottom = rect->top + size.bottom;
    return kResultTrue;
}

tresult VST3CALL Vst3PlugView::setContentScaleFactor(float factor) {
    // NaN, infinities, zero and negative factors are refused before the instrument sees them.
    if (!std::isfinite(factor) || factor <= 0.0f) return kInvalidArgument;
    if (!owner.getInstrument().setEditorScale(factor)) return kResultFalse;
    ViewRect size{};
    // The scale may change the editor's size, so an attached view asks the frame to match it.
    if (frame && isAttached && getSize(&size) == kResultOk) frame->resizeView(this, &size);
    return kResultTrue;
}

void VST3CALL Vst3PlugView::onTimer() {
    // Each timer tick runs the editor's idle work, then lets the owner hand over whatever it holds
    // pending.
    owner.getInstrument().editorIdle();
    owner.deliverPending();
}

void VST3CALL Vst3PlugView::onFDIsSet(int) {
    // The descriptor is not used: activity on the connection only triggers the editor's idle work
    // early.
    owner.getInstrument().editorIdle();
}

bool Vst3PlugView::requestResize(std::int32_t width, std::int32_t height) {
    // Without a frame, or for a non-positive size, nothing is asked of the host; true means the
    // host accepted the size.
    if (!frame || width <= 0 || height <= 0) return false;
    ViewRect size{0, 0, width, height};
    return frame->resizeView(this, &size) == kResultOk;
}
