// frame/vst/AEffEditor.h: the editor interface our VST 2 layer routes the editor opcodes to.
#pragma once

#include "frame/vst/VstAbi.h"

class AudioEffect;

// UI thread. The plug-in owns its editor through AudioEffect::setEditor; the layer deletes an
// editor still attached when the plug-in is destroyed.
class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;
    virtual ~AEffEditor() = default;

    // Answers the editor's size; *rect stays valid while the editor lives.
    virtual bool getRect(vst::ERect** rect) = 0;
    // parent: HWND on Windows, X11 Window id on Linux.
    virtual bool open(void* parent) = 0;
    virtual void close() = 0;
    // Called by hosts regularly on the UI thread (events and timers on Linux).
    virtual void idle() {}
    // Keyboard from hosts that forward keys: answer true when used.
    virtual bool onKeyDown(std::int32_t character, std::int32_t virtualKey, std::int32_t modifiers) { return false; }
    virtual bool onKeyUp(std::int32_t character, std::int32_t virtualKey, std::int32_t modifiers) { return false; }

    AudioEffect* getEffect() const { return effect; }
    void setEffect(AudioEffect* e) { effect = e; }

protected:
    AudioEffect* effect;
};
