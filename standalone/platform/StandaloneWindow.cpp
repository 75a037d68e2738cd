// standalone/platform/StandaloneWindow.cpp: the top-level window, the strip drawn with core X11
// calls, and the piano keys. The panel runs on its own display connection (as in any host); this
// connection also listens for key presses on the panel's windows, so the piano plays whichever
// part of the window has the pointer. The panel itself takes no letter keys.
#include "standalone/platform/StandaloneWindow.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/Instrument.h"
#include "gui/platform/KeyMapX11.h"
#include "standalone/AudioDriver.h"
#include "standalone/InstrumentRunner.h"
#include "standalone/ProgramFiles.h"
#include "standalone/SessionSettings.h"

namespace {

// Colours are written as 0xRRGGBB and handed straight to X as pixel values for the window
// background and the gc's foreground.
constexpr unsigned long kBackground = 0x26292E;
constexpr unsigned long kButton = 0x3C424A;
constexpr unsigned long kText = 0xE6E6E6;
constexpr unsigned long kDim = 0x9AA3AD;
constexpr unsigned long kAccent = 0xF0A030;
// Height of one strip row: click ignores any y at or below it, and row 2's text sits at kRow plus
// the baseline, so the 56-pixel strip holds two rows.
constexpr int kRow = 26;
// The list shows at most 4 × 32 = 128 programs, 15 pixels a row; its window is 32 × 15 + 8 = 488
// pixels tall, 4 pixels of margin above and below.
constexpr int kListColumns = 4, kListRows = 32, kListRowHeight = 15;

// Row 1 of the strip, left to right.
enum ButtonId { kLoad, kSaveProgram, kSaveBank, kPrevious, kProgramName, kNext, kButtonCount };
// Left edges and widths in pixels, indexed by ButtonId; click tests x against each half-open range
// [x, x + width), and paintStrip draws each button as an 18-pixel box at y 4. For example x = 300
// lands in kProgramName (288 to 643).
const int kButtonX[kButtonCount] = {6, 62, 170, 262, 288, 648};
const int kButtonWidth[kButtonCount] = {50, 102, 86, 22, 356, 22};
// The program-name button's empty label is replaced in paintStrip by the current program's number
// and name.
const char* const kButtonLabel[kButtonCount] = {"Load", "Save program", "Save bank", "<", "", ">"};

// With HOME unset, the suggested paths in the prompts start with "./".
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home ? home : ".";
}

}  // namespace

// Each loop below presses and releases the same keys a user would, one step at a time. A loop
// stops when the stored value is reached or when a press no longer reports Changed, which happens
// at the piano's limits, so an out-of-range stored value cannot loop forever.
StandaloneWindow::StandaloneWindow(Instrument& instrument_, InstrumentRunner& runner_, AudioDriver& driver_,
                                   const SessionSettings& settings)
    : instrument(instrument_),
      runner(runner_),
      driver(driver_) {
    // The piano starts where the user left it.
    while (piano.octave() < settings.octave && piano.press('X').kind == PianoKeyEvent::Kind::Changed)
        piano.release('X');
    // Z steps the octave down and C steps the velocity down; releasing after each press keeps the
    // letter from staying held.
    while (piano.octave() > settings.octave && piano.press('Z').kind == PianoKeyEvent::Kind::Changed)
        piano.release('Z');
    while (piano.velocity() < settings.velocity && piano.press('V').kind == PianoKeyEvent::Kind::Changed)
        piano.release('V');
    while (piano.velocity() > settings.velocity && piano.press('C').kind == PianoKeyEvent::Kind::Changed)
        piano.release('C');
}

// Held notes are ended first, so the instrument gets a note-off (0x80) for each one before its
// panel closes; releaseAll writes into the 32-slot array, and the loop reads at most 32 entries
// whatever count it reports.
StandaloneWindow::~StandaloneWindow() {
    std::array<int, 32> ended{};
    const int count = piano.releaseAll(ended);
    for (int i = 0; i < std::min(count, 32); ++i) playNote(0x80, ended[static_cast<std::size_t>(i)], 0);
    instrument.closeEditor();
    // Without a display, open failed before any window was made, so closing the editor is all that
    // is needed.
    if (!display) return;
    if (font) XFreeFont(display, font);
    if (gc) XFreeGC(display, gc);
    if (top) XDestroyWindow(display, top);
    XCloseDisplay(display);
}

// The order matters: the windows are created and mapped, then the instrument's panel opens inside
// the top window, and only then are the panel's windows searched for key listening. An early
// failure leaves the display open; the destructor closes it.
bool StandaloneWindow::open(std::string& error) {
    display = XOpenDisplay(nullptr);
    if (!display) {
        error =
            "no X display (DISPLAY is " + std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "unset") + ")";
        return false;
    }
    // The panel's size comes from the instrument, and the top window is that size plus
    // kStripHeight.
    if (!instrument.hasEditor() || !instrument.getEditorSize(panelWidth, panelHeight)) {
        error = "the instrument has no panel";
        return false;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = kBackground;
    // StructureNotify brings the DestroyNotify that closes the session, and FocusChange brings the
    // FocusOut that ends held notes.
    attributes.event_mask = StructureNotifyMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;
    top = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(panelWidth),
                        static_cast<unsigned>(panelHeight + kStripHeight), 0, CopyFromParent, InputOutput,
                        CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // The strip and the list share this mask: Expose to repaint them, ButtonPress for clicks, and
    // keys so typing reaches the prompt and the piano.
    attributes.event_mask = ExposureMask | ButtonPressMask | KeyPressMask | KeyReleaseMask;
    strip = XCreateWindow(display, top, 0, panelHeight, static_cast<unsigned>(panelWidth), kStripHeight, 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // The list covers the top of the panel at full width; it is created unmapped, and only
    // showProgramList maps it.
    programList = XCreateWindow(display, top, 0, 0, static_cast<unsigned>(panelWidth), kListRows * kListRowHeight + 8,
                                0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    holdSize();
    XClassHint classHint{const_cast<char*>("quorvelan"), const_cast<char*>("Quorvelan")};
    XSetClassHint(display, top, &classHint);
    // With WM_DELETE_WINDOW registered, the close button sends a ClientMessage, which handle turns
    // into closed = true.
    deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, top, &deleteAtom, 1);
    gc = XCreateGC(display, strip, 0, nullptr);
    // If the "fixed" core font is missing, the gc draws with its default font.
    font = XLoadQueryFont(display, "fixed");
    if (font) XSetFont(display, gc, font->fid);
    // Held keys repeat as presses only, so a held note is not ended and restarted.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(display, True, &detectable);
    updateTitle();
    XMapWindow(display, strip);
    XMapWindow(display, top);
    // The sync puts the mapped top window on the server before its id is given to the panel as a
    // parent.
    XSync(display, False);
    // The X window id travels to the instrument as an opaque pointer-sized handle.
    if (!instrument.openEditor(reinterpret_cast<void*>(static_cast<std::uintptr_t>(top)))) {
        error = "the panel would not open";
        return false;
    }
    XSync(display, False);
    listenForKeys(top);
    lastRefresh = std::chrono::steady_clock::now();
    return true;
}

// Key presses and releases are selected on every descendant except the strip and the list.
// XSelectInput replaces this connection's mask on a window, so applying it to those two would drop
// their Expose and ButtonPress. The panel's own connection keeps its selections, so both
// connections get the keys.
void StandaloneWindow::listenForKeys(::Window window) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] != strip && children[i] != programList) {
            XSelectInput(display, children[i], KeyPressMask | KeyReleaseMask);
            listenForKeys(children[i]);
        }
    }
    // XQueryTree allocates the child array, which is freed here after the whole subtree is done.
    if (children) XFree(children);
}

// A fixed size: the panel does not stretch; it changes size only with its zoom.
void StandaloneWindow::holdSize() {
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = panelWidth;
    // Equal minimum and maximum sizes keep a window manager from offering a resize; the height
    // includes the strip.
    hints.min_height = hints.max_height = panelHeight + kStripHeight;
    XSetWMNormalHints(display, top, &hints);
}

// The panel has taken a new size (its zoom): the window follows, the strip stays below it at the
// full width, and keys on the panel's windows (rebuilt for the new level) still play the piano.
void StandaloneWindow::fitPanel(int width, int height) {
    // An unchanged size returns at once, so a repeated report does not resize, rescan or repaint.
    if (width == panelWidth && height == panelHeight) return;
    panelWidth = width;
    panelHeight = height;
    // The hints first: a window manager holds the window to the old ones otherwise.
    holdSize();
    XResizeWindow(display, top, static_cast<unsigned>(panelWidth), static_cast<unsigned>(panelHeight + kStripHeight));
    XMoveResizeWindow(display, strip, 0, panelHeight, static_cast<unsigned>(panelWidth), kStripHeight);
    XResizeWindow(display, programList, static_cast<unsigned>(panelWidth), kListRows * kListRowHeight + 8);
    XSync(display, False);
    // The panel's windows are rebuilt at the new level, so the new ones must be selected for keys
    // again.
    listenForKeys(top);
    paintStrip();
    paintProgramList();
    XFlush(display);
}

void StandaloneWindow::storeSettings(SessionSettings& settings) const {
    settings.octave = piano.octave();
    settings.velocity = piano.velocity();
}

// Each call gives the panel its idle, applies any pending panel resize, then drains every queued X
// event before deciding whether to repaint.
bool StandaloneWindow::idle() {
    if (closed || !display) return false;
    instrument.editorIdle();
    int width = 0, height = 0;
    if (runner.takeEditorResize(width, height)) fitPanel(width, height);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        handle(event);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRefresh > std::chrono::milliseconds(250) || runner.takeChanged() ||
        instrument.getProgram() != shownProgram) {
        lastRefresh = now;
        updateTitle();
        paintStrip();
        // While a prompt is open, the list is not repainted by the timer.
        if (programList && prompt == Prompt::Closed) paintProgramList();
        XFlush(display);
    }
    return !closed;
}

void StandaloneWindow::handle(XEvent& event) {
    switch (event.type) {
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom) closed = true;
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == top) closed = true;
            break;
        case Expose:
            // A count of 0 marks the last Expose in a run, so each window repaints once per run.
            if (event.xexpose.count == 0) {
                if (event.xexpose.window == strip) paintStrip();
                if (event.xexpose.window == programList) paintProgramList();
            }
            break;
        case ButtonPress:
            if (event.xbutton.window == strip) click(event.xbutton.x, event.xbutton.y);
            else if (event.xbutton.window == programList) {
                // The column comes from x across four equal parts of the panel width, and the row
                // from y minus the 4-pixel margin. With a width of 800, x = 450 and y = 100 give
                // column 2 and row 6, so program 2 × 32 + 6 = 70. selectProgram ignores any index
                // past the last program, and any click closes the list.
                const int column = event.xbutton.x * kListColumns / panelWidth;
                const int row = (event.xbutton.y - 4) / kListRowHeight;
                if (row >= 0 && row < kListRows) selectProgram(column * kListRows + row);
                showProgramList(false);
            }
            break;
        case KeyPress: keyPress(event.xkey); break;
        case KeyRelease: keyRelease(event.xkey); break;
        case FocusOut: {
            // Keys released elsewhere never come back to us: end their notes now.
            std::array<int, 32> ended{};
            const int count = piano.releaseAll(ended);
            for (int i = 0; i < std::min(count, 32); ++i) playNote(0x80, ended[static_cast<std::size_t>(i)], 0);
            break;
        }
        default: break;
    }
}

// Status 0x90 is a note-on and 0x80 a note-off; the first MidiMessage field is 0 and the three
// bytes are truncated to uint8_t.
void StandaloneWindow::playNote(int status, int note, int velocity) {
    runner.queueFromUi(MidiMessage{0, static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(note),
                                   static_cast<std::uint8_t>(velocity)});
}

void StandaloneWindow::keyPress(XKeyEvent& event) {
    // Index 0 gives the unshifted keysym, so Shift and Caps Lock do not change which piano key a
    // letter is.
    const KeySym keysym = XLookupKeysym(&event, 0);
    // While a prompt is open, every key edits its text and none reaches the piano.
    if (prompt != Prompt::Closed) {
        char typed[8] = {};
        KeySym shifted = 0;
        // XLookupString gives the typed character with Shift applied, at most 7 bytes, which
        // leaves the array's last byte zero.
        const int length = XLookupString(&event, typed, sizeof typed - 1, &shifted, nullptr);
        if (keysym == XK_Return || keysym == XK_KP_Enter) finishPrompt();
        else if (keysym == XK_Escape) prompt = Prompt::Closed;
        else if (keysym == XK_BackSpace) {
            if (!promptText.empty()) promptText.pop_back();
        } else if ((event.state & ControlMask) && keysym == XK_u) promptText.clear();
        else if (length == 1 && typed[0] >= 32 && typed[0] < 127) promptText += typed[0];
        paintStrip();
        return;
    }
    // Escape closes an open list; any other key still goes to the piano while the list is shown.
    if (listShown && keysym == XK_Escape) {
        showProgramList(false);
        return;
    }
    const PianoKeyEvent played =
        piano.press(virtualKeyForKeysym(keysym), (event.state & (ControlMask | Mod1Mask)) != 0);
    // Only NoteOn sends MIDI; other results, such as an octave or velocity step, just repaint the
    // strip.
    if (played.kind == PianoKeyEvent::Kind::NoteOn) playNote(0x90, played.note, played.velocity);
    if (played.kind != PianoKeyEvent::Kind::Ignored) paintStrip();
}

void StandaloneWindow::keyRelease(XKeyEvent& event) {
    // The release uses the same unshifted lookup as the press, so a press and its release map to
    // the same piano key.
    const PianoKeyEvent released = piano.release(virtualKeyForKeysym(XLookupKeysym(&event, 0)));
    if (released.kind == PianoKeyEvent::Kind::NoteOff) {
        playNote(0x80, released.note, 0);
        paintStrip();
    }
}

void StandaloneWindow::click(int x, int y) {
    // Only row 1 has buttons.
    if (y >= kRow) return;
    int hit = -1;
    for (int i = 0; i < kButtonCount; ++i)
        if (x >= kButtonX[i] && x < kButtonX[i] + kButtonWidth[i]) hit = i;
    // A button click while a prompt is open cancels the prompt before the button acts, so Load
    // during a save starts a fresh Load prompt.
    if (prompt != Prompt::Closed && hit != -1) prompt = Prompt::Closed;
    switch (hit) {
        case kLoad: startPrompt(Prompt::Load); break;
        case kSaveProgram: startPrompt(Prompt::SaveProgram); break;
        case kSaveBank: startPrompt(Prompt::SaveBank); break;
        case kPrevious:
            // Adding programCount - 1 before the modulo steps back with wrap-around: with 128
            // programs, program 0 goes to 127.
            selectProgram((instrument.getProgram() + instrument.programCount() - 1) % instrument.programCount());
            break;
        case kNext: selectProgram((instrument.getProgram() + 1) % instrument.programCount()); break;
        case kProgramName: showProgramList(!programListShown()); break;
        default: break;
    }
    paintStrip();
}

bool StandaloneWindow::programListShown() const {
    return listShown;
}

void StandaloneWindow::showProgramList(bool show) {
    listShown = show;
    if (show) {
        // Raising the list puts it above the panel's windows it covers.
        XMapRaised(display, programList);
        paintProgramList();
    } else {
        XUnmapWindow(display, programList);
    }
}

void StandaloneWindow::selectProgram(int program) {
    // An out-of-range program is ignored; a valid one clears the last file message.
    if (program < 0 || program >= instrument.programCount()) return;
    instrument.setProgram(program);
    message.clear();
    updateTitle();
    paintStrip();
}

void StandaloneWindow::startPrompt(Prompt kind) {
    prompt = kind;
    char name[64] = {};
    instrument.getProgramName(name, sizeof name);
    std::string file = name[0] ? name : "program";
    std::replace(file.begin(), file.end(), '/', '-');
    // The suggested path is in the home folder and named after the program, with '/' turned into
    // '-' so the name makes no subfolder. "Bass/Lead" gives HOME/Bass-Lead.fxp, an empty name
    // gives program.fxp, and a bank always gets a fixed name.
    promptText = homeFolder() + "/" + (kind == Prompt::SaveBank ? std::string("Quorvelan bank.fxb") : file + ".fxp");
    // Typing goes to the strip whatever the pointer is over.
    XSetInputFocus(display, strip, RevertToParent, CurrentTime);
}

void StandaloneWindow::finishPrompt() {
    // The prompt is closed before the file call, so the strip shows the buttons and the outcome
    // afterwards, whether it succeeded or not.
    const Prompt kind = prompt;
    prompt = Prompt::Closed;
    std::string error;
    bool good = false;
    if (kind == Prompt::Load) good = ProgramFiles::load(instrument, promptText, error);
    else good = ProgramFiles::save(instrument, promptText, kind == Prompt::SaveBank, error);
    message = good ? std::string(kind == Prompt::Load ? "Loaded " : "Saved ") + promptText : error;
    std::fprintf(stderr, "quorvelan: %s\n", message.c_str());
    // Focus goes back to following the pointer, so the piano again plays wherever the pointer is.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    updateTitle();
}

void StandaloneWindow::updateTitle() {
    char name[64] = {};
    instrument.getProgramName(name, sizeof name);
    shownProgram = instrument.getProgram();
    char title[128];
    // Programs are shown 1-based in three digits: index 4 reads "005".
    std::snprintf(title, sizeof title, "Quorvelan - %03d %s", shownProgram + 1, name);
    // The name is sent to the server only when it changed, since idle calls this at least every
    // 250 ms.
    if (shownTitle != title) {
        shownTitle = title;
        XStoreName(display, top, title);
    }
}

void StandaloneWindow::text(::Window target, int x, int y, const std::string& line, unsigned long colour) {
    XSetForeground(display, gc, colour);
    XDrawString(display, target, gc, x, y, line.c_str(), static_cast<int>(line.size()));
}

void StandaloneWindow::paintStrip() {
    XSetForeground(display, gc, kBackground);
    XFillRectangle(display, strip, gc, 0, 0, static_cast<unsigned>(panelWidth), kStripHeight);
    const int baseline = 17;
    if (prompt != Prompt::Closed) {
        const char* what = prompt == Prompt::Load       ? "Load file:"
                           : prompt == Prompt::SaveBank ? "Save bank as:"
                                                        : "Save program as:";
        text(strip, 8, baseline, what, kAccent);
        XSetForeground(display, gc, kButton);
        // The text field starts at x 110 and stops 10 pixels before the right edge; the trailing
        // "_" stands for the cursor.
        XFillRectangle(display, strip, gc, 110, 4, static_cast<unsigned>(panelWidth - 120), 18);
        text(strip, 114, baseline, promptText + "_", kText);
    } else {
        char name[64] = {};
        instrument.getProgramName(name, sizeof name);
        char programText[96];
        std::snprintf(programText, sizeof programText, "%03d %s", instrument.getProgram() + 1, name);
        for (int i = 0; i < kButtonCount; ++i) {
            XSetForeground(display, gc, kButton);
            XFillRectangle(display, strip, gc, kButtonX[i], 4, static_cast<unsigned>(kButtonWidth[i]), 18);
            text(strip, kButtonX[i] + 6, baseline, i == kProgramName ? std::string(programText) : kButtonLabel[i],
                 kText);
        }
        // A message longer than 30 characters is cut to fit beside the buttons.
        text(strip, 680, baseline, message.empty() ? "click the name for the list" : message.substr(0, 30), kDim);
    }
    // Row 2: connection and xruns, then the piano.
    std::string status = driver.describe();
    // Longer status text is cut to 67 characters plus "...", 70 in all, before the xrun count is
    // added.
    if (status.size() > 70) status = status.substr(0, 67) + "...";
    status += "  xruns " + std::to_string(driver.xrunCount());
    text(strip, 8, kRow + baseline, status, kDim);
    char pianoText[96];
    std::snprintf(pianoText, sizeof pianoText, "keys A-K  oct Z/X %d  vel C/V %d", piano.octave(), piano.velocity());
    text(strip, 520, kRow + baseline, pianoText, kDim);
    // The octave the letters play, held notes lit.
    const int keyWidth = 9, left = panelWidth - 8 * keyWidth - 6;
    // Semitone offsets from baseNote for the white keys, from C up to the next C.
    const int white[8] = {0, 2, 4, 5, 7, 9, 11, 12};
    for (int i = 0; i < 8; ++i) {
        const bool held = piano.isNoteHeld(piano.baseNote() + white[i]);
        XSetForeground(display, gc, held ? kAccent : kText);
        XFillRectangle(display, strip, gc, left + i * keyWidth, kRow + 4, keyWidth - 1, 20);
    }
    const int black[5] = {1, 3, 6, 8, 10};
    // blackAfter holds the white key each black key follows. A black key starts 6 pixels (9 × 2 /
    // 3) past that white key's left edge, is 6 wide and 12 tall, and is painted after the white
    // keys so it covers them.
    const int blackAfter[5] = {0, 1, 3, 4, 5};
    for (int i = 0; i < 5; ++i) {
        const bool held = piano.isNoteHeld(piano.baseNote() + black[i]);
        XSetForeground(display, gc, held ? kAccent : 0x101010);
        XFillRectangle(display, strip, gc, left + blackAfter[i] * keyWidth + keyWidth * 2 / 3, kRow + 4,
                       keyWidth * 2 / 3, 12);
    }
}

void StandaloneWindow::paintProgramList() {
    // Nothing is painted while the list is hidden.
    if (!listShown) return;
    XSetForeground(display, gc, kBackground);
    XFillRectangle(display, programList, gc, 0, 0, static_cast<unsigned>(panelWidth), kListRows * kListRowHeight + 8);
    const int current = instrument.getProgram();
    for (int i = 0; i < std::min(instrument.programCount(), kListColumns * kListRows); ++i) {
        char name[64] = {};
        instrument.getProgramNameIndexed(i, name, sizeof name);
        char line[96];
        std::snprintf(line, sizeof line, "%03d %s", i + 1, name);
        // Column x steps by a quarter of the panel width; the baseline sits 3 pixels above the
        // bottom of its 15-pixel row, below the 4-pixel margin.
        text(programList, 8 + (i / kListRows) * (panelWidth / kListColumns),
             4 + (i % kListRows + 1) * kListRowHeight - 3, line, i == current ? kAccent : kText);
    }
}
