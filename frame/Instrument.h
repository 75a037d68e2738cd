// frame/Instrument.h: the instrument as every format drives it. The format adapters
// (frame/vst, frame/lv2, and those to come) own one and translate their host's calls into
// these; the instrument knows no format. Its host-facing side is InstrumentHost, given to the
// instrument when it is built.
#pragma once

#include <cstdint>

#include "frame/InstrumentInfo.h"
#include "frame/ParameterInfo.h"
#include "frame/ProcessBlock.h"

// The resampling path at the host boundary: Live is the instrument's sound and what a host
// gets unless it asks; High trades CPU and latency for no aliasing (offline renders).
enum class RenderQuality : std::int32_t { Live = 0, High = 1 };

// State bytes: the bank (every program and the live state of the current one; what sessions
// store, the same bytes in every format) or the current program alone.
enum class StateScope : std::int32_t { Bank = 0, Program = 1 };

// Threads: "UI" is the host's main thread, "audio" its processing thread. Calls marked "any"
// are safe from both. Bad values (indices outside the table, NaN, odd sizes) get a sound answer.
class Instrument {
public:
    Instrument() = default;
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;
    virtual ~Instrument() = default;

    // ---- Identity (any thread) -----------------------------------------------------------
    virtual const InstrumentInfo& info() const = 0;

    // ---- Parameters ------------------------------------------------------------------------
    // Any thread. Indices run 0 .. parameterCount() - 1, in the table's fixed order.
    virtual std::int32_t parameterCount() const = 0;
    // false (info untouched) for an index outside the table.
    virtual bool parameterInfo(std::int32_t index, ParameterInfo& info) const = 0;
    // Normalized values in [0, 1]. Outside the table: reads 0, writes ignored. Writes clamp,
    // NaN counts as 0. A write takes the parameter lock; a render in progress finishes first.
    virtual float getParameter(std::int32_t index) const = 0;
    virtual void setParameter(std::int32_t index, float normalized) = 0;
    // Value to text as the editor and the VST 2 display show it; text gets at most size bytes,
    // NUL included. false (empty text) for an index outside the table.
    virtual bool parameterText(std::int32_t index, float normalized, char* text, std::int32_t size) const = 0;
    // Text to value: the inverse of parameterText (a plain number in the parameter's range;
    // stepped parameters round to their step). false, normalized untouched, when unreadable.
    virtual bool parameterValue(std::int32_t index, const char* text, float& normalized) const = 0;

    // ---- Programs (UI thread, or audio thread under the parameter lock) ------------------
    virtual std::int32_t programCount() const = 0;
    virtual std::int32_t getProgram() = 0;
    // Saves the live state into the current slot, then loads the program. Outside: ignored.
    virtual void setProgram(std::int32_t program) = 0;
    // The current program's name (up to 31 characters); text gets at most size bytes.
    virtual void getProgramName(char* text, std::int32_t size) = 0;
    // Names the current program (the program table keeps 24 characters, the live state 31).
    virtual void setProgramName(const char* name) = 0;
    // A program's name from the table; false outside.
    virtual bool getProgramNameIndexed(std::int32_t program, char* text, std::int32_t size) = 0;

    // ---- State (UI thread) -----------------------------------------------------------------
    // *data stays valid until the next getState. Returns the byte count, 0 when memory is short.
    virtual std::int32_t getState(const std::uint8_t** data, StateScope scope) = 0;
    // Reads only [data, data + size). Bank scope also takes a single program's bytes
    // (recognised by their tag); corrupt bytes load what they hold that reads. Neither this
    // nor setProgram calls InstrumentHost::parametersChanged: the host that asked knows.
    virtual void setState(const std::uint8_t* data, std::int32_t size, StateScope scope) = 0;

    // ---- Activation (UI thread, not during process) ----------------------------------------
    // Apply at once; the instrument allocates here, never in process. A rate that is not
    // finite or below 1 Hz is ignored. process splits longer blocks, so maxFrames is a hint.
    virtual void setSampleRate(double rateHz) = 0;
    virtual void setMaxBlockSize(std::int32_t maxFrames) = 0;
    // process renders from the first activate on. Between deactivate and the next activate an
    // adapter sends no audio blocks (VST 2 hosts that do anyway are served as they always were).
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual bool isActive() const = 0;
    // The usual order for formats that announce everything at once.
    void activateWith(double rateHz, std::int32_t maxFrames) {
        setSampleRate(rateHz);
        setMaxBlockSize(maxFrames);
        activate();
    }

    // ---- Processing (audio thread) ---------------------------------------------------------
    // Takes the block's events in order (program changes before anything renders, parameter
    // changes at their frames, notes queued at their frames) and replaces the outputs with
    // block.frames rendered frames. Before the first activate (or without outputs): program and
    // parameter changes apply, notes are dropped, the outputs stay as they are. Never
    // allocates, never blocks beyond the parameter lock.
    virtual void process(ProcessBlock& block) = 0;

    // ---- Latency, tail, quality ------------------------------------------------------------
    // Frames by which the output lags the input events (any thread).
    virtual std::int32_t latency() const = 0;
    // Frames the output goes on after the last note ended; 0: nothing beyond the note ends.
    virtual std::int32_t tailFrames() const { return 0; }
    virtual RenderQuality renderQuality() const = 0;
    // UI thread, only while inactive: true when the instrument renders at quality from now on
    // (also when it already did). A change calls InstrumentHost::latencyChanged.
    virtual bool setRenderQuality(RenderQuality quality) = 0;

    // ---- Editor (UI thread) ----------------------------------------------------------------
    virtual bool hasEditor() const = 0;
    // The editor's size in pixels; false without an editor.
    virtual bool getEditorSize(std::int32_t& width, std::int32_t& height) = 0;
    // parent: an X11 Window id on Linux, an HWND on Windows. false when it cannot open.
    virtual bool openEditor(void* parent) = 0;
    virtual void closeEditor() = 0;
    // Regularly, while open: window events (Linux) and the display of outside changes.
    virtual void editorIdle() = 0;
    // The host's content scale (1.0 = 100 %). true when the editor now draws at that scale;
    // the default does not scale.
    virtual bool setEditorScale(double scale) { return false; }
};
