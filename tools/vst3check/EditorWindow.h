// tools/vst3check/EditorWindow.h: a host window for the editor check, per platform.
#pragma once

// A visible top-level window of the given client size: its native handle, or null when this
// platform's check opens no editor.
void* openHostWindow(int width, int height);
void closeHostWindow(void* window);
