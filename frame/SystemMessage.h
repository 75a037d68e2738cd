// frame/SystemMessage.h: the plug-in's only user-visible failure reports. A message box on
// Windows; standard error on Linux, where a plug-in has no box of its own to show.
#pragma once

// Any thread. Warning style, no owner window, not system-modal.
void showWarningMessage(const char* text, const char* title);
// Same, system-modal where the platform has that notion (library load failures).
void showSystemModalWarning(const char* text, const char* title);
