// base/EditorPort.h: the plug-in's editor as the plug-in frame drives it: its size, its window
// inside the host's, idle time and keys. The toolkit's editor window implements it; our VST 2
// layer routes the editor opcodes to it (there it is called AEffEditor).
#pragma once

#include <cstdint>

#include "base/EditorRect.h"

// What an editor may ask of the host that shows it. The format layer implements it (VST 2:
// audioMasterSizeWindow; LV2: ui:resize) and hands it to the editor with setEditorHost.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    // Asks the host to give the editor's window this size in pixels; false when it will not.
    virtual bool requestEditorResize(std::int32_t width, std::int32_t height) = 0;
};

// UI thread. The plug-in owns its editor through AudioEffect::setEditor; the layer deletes an
// editor still attached when the plug-in is destroyed.
class EditorPort {
public:
    EditorPort() = default;
    EditorPort(const EditorPort&) = delete;
    EditorPort& operator=(const EditorPort&) = delete;
    virtual ~EditorPort() = default;

    // Answers the editor's size; *rect stays valid while the editor lives.
    virtual bool getRect(EditorRect** rect) = 0;
    // parent: HWND on Windows, X11 Window id on Linux.
    virtual bool open(void* parent) = 0;
    virtual void close() = 0;
    // Called by hosts regularly on the UI thread (events and timers on Linux).
    virtual void idle() {}
    // Keyboard from hosts that forward keys: answer true when used.
    virtual bool onKeyDown(std::int32_t character, std::int32_t virtualKey, std::int32_t modifiers) { return false; }
    virtual bool onKeyUp(std::int32_t character, std::int32_t virtualKey, std::int32_t modifiers) { return false; }
    // The host's own scale for plug-in windows (1.0, 1.5, 2.0 ...): the editor shows at the
    // nearest zoom level from now on, resizing an open window. False when it is ignored.
    virtual bool setContentScale(double factor) { return false; }
    // Where resize requests go; null (the default) asks nobody. Not owned.
    virtual void setEditorHost(EditorHost* host) {}
};
