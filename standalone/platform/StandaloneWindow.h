// standalone/platform/StandaloneWindow.h: the program's X11 window: the instrument's panel as a
// plug-in host shows it, and below it a strip with what a host otherwise gives: program and bank
// files, the program list, the audio connection and xrun count, and the computer-keyboard piano.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>

#include "standalone/PianoKeyboard.h"

class AudioDriver;
class Instrument;
class InstrumentRunner;
struct SessionSettings;

class StandaloneWindow {
public:
    static constexpr int kStripHeight = 56;

    StandaloneWindow(Instrument& instrument, InstrumentRunner& runner, AudioDriver& driver,
                     const SessionSettings& settings);
    ~StandaloneWindow();

    // Main thread. False with error set when there is no display or the panel does not open.
    bool open(std::string& error);
    // Main thread, every few milliseconds: events, the panel's idle, the strip's refresh.
    // False once the user has closed the window.
    bool idle();
    // What the window keeps in the session (octave, velocity).
    void storeSettings(SessionSettings& settings) const;

private:
    enum class Prompt { Closed, Load, SaveProgram, SaveBank };
    struct Button {
        int x, width;
        const char* label;
    };

    void handle(XEvent& event);
    void keyPress(XKeyEvent& event);
    void keyRelease(XKeyEvent& event);
    void click(int x, int y);
    void playNote(int status, int note, int velocity);
    void startPrompt(Prompt kind);
    void finishPrompt();
    void showProgramList(bool show);
    bool programListShown() const;
    void selectProgram(int program);
    void listenForKeys(::Window window);
    void holdSize();
    void fitPanel(int width, int height);
    void paintStrip();
    void paintProgramList();
    void updateTitle();
    void text(::Window target, int x, int y, const std::string& line, unsigned long colour);

    Instrument& instrument;
    InstrumentRunner& runner;
    AudioDriver& driver;
    PianoKeyboard piano;
    Display* display = nullptr;
    ::Window top = 0, strip = 0, programList = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    Atom deleteAtom = 0;
    int panelWidth = 0, panelHeight = 0;
    bool closed = false;
    Prompt prompt = Prompt::Closed;
    std::string promptText;
    std::string message;  // the last file action's outcome, shown until the next
    bool listShown = false;
    int shownProgram = -1;
    std::string shownTitle;
    std::chrono::steady_clock::time_point lastRefresh;
};
