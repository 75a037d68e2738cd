// tests/gui/ProbeView.h: a view that fills its bounds with one colour and logs what reaches it.
#pragma once

#include <string>
#include <vector>

#include "gui/Colour.h"
#include "gui/Drawing.h"
#include "gui/RootFrame.h"
#include "gui/View.h"

// Each handler appends "name.event" to the log it shares with its test, so the log records which
// views an event reached and in what order. The log is held by reference and must outlive the
// view.
class ProbeView : public View {
public:
    // takesFocus: a click inside takes the focus, like a control.
    ProbeView(std::vector<std::string>& log_, const char* name_, const Rect& r, Colour colour_, bool takesFocus = false)
        : View(r, takesFocus),
          log(log_),
          name(name_),
          colour(colour_) {}

    void draw(Surface& surface) override { fillRect(surface, bounds, colour); }
    void leftDown(const MouseEvent& e) override {
        note("leftDown");
        // Only a focus-taking view pressed inside its bounds calls setFocus on parent with outer;
        // any other press is only logged.
        if (focusable && bounds.contains(e.x, e.y)) parent->setFocus(outer);
    }
    void rightDown(const MouseEvent&) override { note("rightDown"); }
    void leftUp(const MouseEvent&) override { note("leftUp"); }
    void mouseMove(const MouseEvent& e) override {
        note("move");
        // With stopsMoves set, a move inside the bounds is marked handled on parent, which stops
        // it reaching views below.
        if (stopsMoves && bounds.contains(e.x, e.y)) parent->markHandled();
    }
    void wheel(WheelEvent&) override { note("wheel"); }
    void keyDown(KeyEvent&) override { note("keyDown"); }
    void keyUp(KeyEvent&) override { note("keyUp"); }
    void tick() override { note("tick"); }

    bool stopsMoves = false;

private:
    // For name "knob" and what "leftDown" the entry is "knob.leftDown".
    void note(const char* what) { log.push_back(name + "." + what); }

    std::vector<std::string>& log;
    std::string name;
    Colour colour;
};
