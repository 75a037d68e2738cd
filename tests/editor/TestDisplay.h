// tests/editor/TestDisplay.h: the X display the editor tests share: one connection kept open,
// one test at a time per display, and the child windows of a window.
#pragma once

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class TestDisplay {
public:
    // Xvfb (as xvfb-run starts it) resets when its last client leaves and refuses connections
    // meanwhile, so every other test would skip: one connection stays open for the whole
    // process, and a refused connection is retried for a moment while a display is named.
    static Display* open() {
        static Display* keeper = XOpenDisplay(nullptr);
        (void)keeper;
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (Display* d = XOpenDisplay(nullptr)) return d;
            if (!std::getenv("DISPLAY")) return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return nullptr;
    }

    // Tests run in parallel processes on one display, and a window another test puts on top
    // would read back as unpainted: one test at a time per display. Returns the lock's file,
    // which releases the lock when closed, or -1.
    static int lock(Display* display) {
        std::string name = DisplayString(display);
        for (char& c : name)
            if (c == '/' || c == ':') c = '_';
        const auto path = std::filesystem::temp_directory_path() / ("quorvelan-editor-tests" + name + ".lock");
        const int file = ::open(path.c_str(), O_CREAT | O_RDWR, 0666);
        if (file >= 0) flock(file, LOCK_EX);
        return file;
    }

    static std::vector<Window> childrenOf(Display* display, Window w) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> result;
        if (XQueryTree(display, w, &root, &parent, &children, &count)) {
            result.assign(children, children + count);
            if (children) XFree(children);
        }
        return result;
    }
};
