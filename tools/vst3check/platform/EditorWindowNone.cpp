// tools/vst3check/platform/EditorWindowNone.cpp: the native check opens no editor (the editor
// tests do, under Xvfb).
#include "tools/vst3check/EditorWindow.h"

void* openHostWindow(int, int) {
    return nullptr;
}
void closeHostWindow(void*) {}
