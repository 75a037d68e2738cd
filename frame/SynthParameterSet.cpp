// frame/SynthParameterSet.cpp: the parameter table and its list, time and drive displays.
#include "frame/SynthParameterSet.h"

#include <cmath>
#include <cstdio>

#include "dsp/Routing.h"

namespace {

// Which text formatValue shows for a parameter; each kTable row picks one. Default hands the value
// back to ParameterSet's own formatting, and every other case is handled in formatValue's switch.
enum class Display {
    Default,
    ListA,
    ListB,
    ListC,
    ListD,
    ListE,
    ListF,
    RoutingOrder,
    ListH,
    VoiceCount,
    ListJ,
    TriggerMode,
    ListL,
    Time,
    PowerOfTen,
    Drive
};

// One parameter's row: its name, whether it moves in whole steps, its range and default as passed
// to addParameter, and its display.
struct ParamRow {
    const char* name;
    bool stepped;
    float minimum, maximum, defaultValue;
    Display display;
};

// Short names that keep the stepped column of kTable readable at a glance.
constexpr bool S = true;   // stepped
constexpr bool C = false;  // continuous
using D = Display;

// Rows must stay in SynthParam order: the constructor adds them in this order, and formatValue
// looks a row up by the parameter index. A new parameter needs an enum entry and a row at the same
// position. The Routing, Voices and TrigMode maxima come from their lists' lengths, so their step
// ranges follow those lists.
const ParamRow kTable[kSynthParamCount] = {
    {"Wave1", S, 0, 3, 0, D::ListA},
    {"Tune1", S, -24, 24, 0.5f, D::Default},
    {"Fine1", C, -50, 50, 0.5f, D::Default},
    {"PW1", C, 0, 50, 1.0f, D::Default},
    {"PWM1", C, 0, 50, 0, D::Default},
    {"Wave2", S, 0, 5, 0, D::ListB},
    {"Tune2", S, -24, 24, 0.5f, D::Default},
    {"Fine2", C, -50, 50, 0.55f, D::Default},
    {"PW2", C, 0, 50, 1.0f, D::Default},
    {"PWM2", C, 0, 50, 0, D::Default},
    {"Wave3", S, 0, 5, 0, D::ListB},
    {"Tune3", S, -24, 24, 0.5f, D::Default},
    {"Fine3", C, -50, 50, 0.463f, D::Default},
    {"PW3", C, 0, 50, 1.0f, D::Default},
    {"PWM3", C, 0, 50, 0, D::Default},
    {"VibRate", C, 0, 1, 0.7f, D::Default},
    {"VibDepth", C, 0, 1, 0, D::Default},
    {"Glide", C, -3, 1, 0.25f, D::PowerOfTen},
    {"Analog", C, 0, 2, 0.333f, D::Default},
    {"VibWheel", C, 0, 1, 0, D::Default},
    {"Mix1", C, 0, 200, 0.5f, D::Default},
    {"Mix2", C, 0, 200, 0, D::Default},
    {"Mix3", C, 0, 200, 0, D::Default},
    {"MixNoise", C, 0, 200, 0, D::Default},
    {"MixRMod", C, 0, 200, 0, D::Default},
    {"MixExt", C, 0, 200, 0, D::Default},
    {"VCAWarm", S, 0, 1, 1.0f, D::ListC},
    {"VCAVel", C, 0, 100, 0, D::Default},
    {"VCAAmount", C, 0, 200, 0.5f, D::Default},
    {"VCAAtt", C, 0, 1, 0, D::Time},
    {"VCADec", C, 0, 1, 0.3f, D::Time},
    {"VCASus", C, 0, 1, 1.0f, D::Default},
    {"VCARel", C, 0, 1, 0.3f, D::Time},
    {"Chorus", S, 0, 1, 0, D::ListD},
    {"CHRate", C, 0, 1, 0.5f, D::Default},
    {"CHDepth", C, 0.25f, 1.75f, 0.5f, D::Default},
    {"F1Mode", S, 0, 5, 0, D::ListE},
    {"F1Warm", S, 0, 1, 0, D::ListC},
    {"F1Cutoff", C, 0, 12, 0.7f, D::Default},
    {"F1Reso", C, 0, 110, 0, D::Default},
    {"F1Env", C, -10, 10, 0.5f, D::Default},
    {"F1Key", C, 0, 100, 0, D::Default},
    {"F1Vel", C, -10, 10, 0.5f, D::Default},
    {"DistMode", S, 0, 5, 0, D::ListF},
    {"DistDrive", C, 0, 1.5f, 0.333f, D::Drive},
    {"Routing", S, 0, Routing::kOrderCount - 1, 0, D::RoutingOrder},
    {"F2Mode", S, 0, 5, 1.0f, D::ListE},
    {"F2Warm", S, 0, 1, 0, D::ListC},
    {"F2Cutoff", C, 0, 12, 0.7f, D::Default},
    {"F2Reso", C, 0, 110, 0, D::Default},
    {"F2Env", C, -10, 10, 0.5f, D::Default},
    {"F2Key", C, 0, 100, 0, D::Default},
    {"F2Vel", C, -10, 10, 0.5f, D::Default},
    {"VCFAtt", C, 0, 1, 0, D::Time},
    {"VCFDec", C, 0, 1, 0.3f, D::Time},
    {"VCFSus", C, 0, 1, 0, D::Default},
    {"VCFRel", C, 0, 1, 0.3f, D::Time},
    {"LFOWave", S, 0, 5, 0, D::ListH},
    {"LFORate", C, 0, 1, 0.7f, D::Default},
    {"LFOPitch2", C, 0, 1, 0, D::Default},
    {"LFOPitch3", C, 0, 1, 0, D::Default},
    {"LFOFlt1", C, 0, 1, 0, D::Default},
    {"LFOFlt2", C, 0, 1, 0, D::Default},
    {"LFOTrem", C, 0, 1, 0, D::Default},
    {"ModAtt", C, 0, 1, 0, D::Time},
    {"ModDec", C, 0, 1, 0.3f, D::Time},
    {"ModSus", C, 0, 1, 1.0f, D::Default},
    {"ModRel", C, 0, 1, 0.3f, D::Time},
    {"ModFlt2", C, -5, 5, 0.5f, D::Default},
    {"ModPitch2", C, -2, 2, 0.5f, D::Default},
    {"ModPitch3", C, -2, 2, 0.5f, D::Default},
    {"ModPWM", C, -1, 1, 0.5f, D::Default},
    {"ModVibAmt", C, -1, 1, 0.5f, D::Default},
    {"ModNoise", C, -1, 1, 0.5f, D::Default},
    {"Voices", S, 0, SynthParameterSet::kVoiceSteps - 1, 1.0f, D::VoiceCount},
    {"PlayMode", S, 0, 3, 0, D::ListJ},
    {"TrigMode", S, 0, SynthParameterSet::kTriggerModeCount - 1, 0, D::TriggerMode},
    {"ResetMode", S, 0, 1, 0, D::ListL},
    {"Chord1", S, 0, 36, 0, D::Default},
    {"Chord2", S, 0, 36, 0, D::Default},
    {"Chord3", S, 0, 36, 0, D::Default},
    {"Chord4", S, 0, 36, 0, D::Default},
    {"Chord5", S, 0, 36, 0, D::Default},
    {"-Dummy1", C, 0, 1, 0, D::Default},
    {"-Dummy2", C, 0, 1, 0, D::Default},
    {"-Dummy3", C, 0, 1, 0, D::Default},
    {"-Dummy4", C, 0, 1, 0, D::Default},
    {"-Dummy5", C, 0, 1, 0, D::Default},
    {"-Dummy6", C, 0, 1, 0, D::Default},
    {"-Dummy7", C, 0, 1, 0, D::Default},
    {"-Dummy8", C, 0, 1, 0, D::Default},
    {"-Dummy9", C, 0, 1, 0, D::Default},
};

// A text array together with its length, so that entryAt can clamp an index without a separate
// count.
struct TextList {
    const char* const* entries;
    int size;
};

// Each list's length matches its parameter's step range: Wave1 runs 0..3 against four entries, and
// the 0..5 parameters have six entries.
const char* const kListA[] = {"Saw", "Pulse", "Triangle", "Sine"};
const char* const kListB[] = {"Saw", "Pulse", "Triangle", "Sine", "Sync Saw", "Sync Pulse"};
const char* const kListE[] = {"LP24", "BP24", "LP12", "BP12", "HP12", "Off"};
const char* const kListF[] = {"Off", "Transistor", "Diode", "Clip", "Sine", "Rectified"};
const char* const kListH[] = {"Sine", "Triangle", "Square", "Pos Sqr", "S&H", "Noise"};
const char* const kListJ[] = {"Poly", "Mono", "Unison", "Chord"};
const char* const kListL[] = {"Smart", "Reset"};

// N is deduced from the array type, so adding an entry to a list also changes the size entryAt
// clamps to.
template <int N>
constexpr TextList list(const char* const (&entries)[N]) {
    return TextList{entries, N};
}

// Entry i of a list; an index outside the list (a value outside 0..1) takes the nearest end.
const char* entryAt(const TextList& l, int i) {
    // Example: an index of -1 gives entry 0, and 9 against kListE gives the last entry, "Off".
    if (i < 0) i = 0;
    if (i >= l.size) i = l.size - 1;
    return l.entries[i];
}

constexpr float kDriveScale = 7.3333335f;  // the float nearest 22/3: drive 1.5 shows 11

}  // namespace

// Parameters are added in table order, so parameter i is described by kTable[i]. The bindings are
// created only after every parameter exists.
SynthParameterSet::SynthParameterSet(InstrumentHost* host) : ParameterSet("TEM", 0) {
    for (const ParamRow& row : kTable) {
        addParameter(row.name, row.minimum, row.maximum, row.defaultValue, row.stepped);
    }
    createBindings(host);
}

// Writes into text at most textSize bytes, including the terminator; snprintf truncates longer
// texts. With a null buffer or a size of 0 or less nothing is written, and an invalid index leaves
// an empty string. Each case with a computed number writes it and returns. Each list case only
// picks entry, which the last line writes.
void SynthParameterSet::formatValue(int index, float x, char* text, int textSize) const {
    if (!text || textSize <= 0) return;
    if (!isValidIndex(index)) {
        text[0] = '\0';
        return;
    }
    const Parameter& p = parameter(index);
    const size_t n = static_cast<size_t>(textSize);
    const int i = p.rounded(x);
    const char* entry = nullptr;
    switch (kTable[index].display) {
        case D::Default: ParameterSet::formatValue(index, x, text, textSize); return;
        case D::ListA: entry = entryAt(list(kListA), i); break;
        case D::ListB: entry = entryAt(list(kListB), i); break;
        // Two-state displays: only step 1 reads "Warm" or "On", and any other index shows the
        // other text.
        case D::ListC: entry = i == 1 ? "Warm" : "Clean"; break;
        case D::ListD: entry = i == 1 ? "On" : "Off"; break;
        case D::ListE: entry = entryAt(list(kListE), i); break;
        case D::ListF: entry = entryAt(list(kListF), i); break;
        // The routing names are shared with the dsp code, whose order count also sets this
        // parameter's maximum.
        case D::RoutingOrder: entry = entryAt(list(Routing::kOrderNames), i); break;
        case D::ListH: entry = entryAt(list(kListH), i); break;
        // Shows the voice count, not the step: step 2 shows "6", and voiceCount clamps steps
        // outside 0..3.
        case D::VoiceCount: std::snprintf(text, n, "%d", static_cast<int>(voiceCount(i))); return;
        case D::ListJ: entry = entryAt(list(kListJ), i); break;
        // Uses the short host text; menuEntry is the longer spelling for the panel's menu.
        // triggerMode clamps the step itself.
        case D::TriggerMode: entry = triggerMode(i).display; break;
        case D::ListL: entry = entryAt(list(kListL), i); break;
        // Shows seconds. A plain value of 0.5 gives 4 * 0.5 - 3 = -1, which displays as "0.100".
        // Across 0..1 the display runs from 0.001 to 10.000.
        case D::Time: std::snprintf(text, n, "%3.3f", std::pow(10.0f, envelopeLog10Seconds(p.plain(x)))); return;
        // Glide's plain range of -3..1 displays as 0.001 to 10.000.
        case D::PowerOfTen: std::snprintf(text, n, "%3.3f", std::pow(10.0f, p.plain(x))); return;
        // A drive of 1.5 times the scale displays as 11.000.
        case D::Drive: std::snprintf(text, n, "%3.3f", p.plain(x) * kDriveScale); return;
    }
    // Only the list cases reach this line, and every entry they pick is a non-null string literal.
    std::snprintf(text, n, "%s", entry);
}
