// frame/platform/SystemMessagePosix.cpp: failure reports go to standard error.
#include "frame/SystemMessage.h"

#include <cstdio>

void showWarningMessage(const char* text, const char* title) {
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
}

void showSystemModalWarning(const char* text, const char* title) {
    showWarningMessage(text, title);
}
