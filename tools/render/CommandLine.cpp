// tools/render/CommandLine.cpp: option parsing and the help text.
#include "tools/render/CommandLine.h"

#include "tools/render/RenderError.h"

#include <cmath>
#include <cstdlib>

namespace {

// Parses the whole text as a finite double within [lowest, highest]. Trailing text ("12abc"), an
// empty string, "inf" or "nan" fail as not a number. An out-of-range value reports both bounds,
// e.g. "--tail 900 is out of range (0 to 600)".
double number(const std::string& option, const std::string& text, double lowest, double highest) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
        throw UsageError(option + " needs a number, not \"" + text + "\"");
    if (v < lowest || v > highest) {
        char range[96];
        std::snprintf(range, sizeof range, " (%g to %g)", lowest, highest);
        throw UsageError(option + " " + text + " is out of range" + range);
    }
    return v;
}

// Uses number's checks first, then refuses any fraction. "44100" and "4.41e4" both give 44100,
// while "44100.5" fails. The range check comes before the cast, so the cast to int stays in range.
int integer(const std::string& option, const std::string& text, int lowest, int highest) {
    const double v = number(option, text, lowest, highest);
    if (v != std::floor(v)) throw UsageError(option + " needs a whole number, not \"" + text + "\"");
    return static_cast<int>(v);
}

// Splits at the first '=', so a value may itself contain '='. "=5" and "Cutoff=" are refused. A
// normalized value is only checked for 0..1 here; the text itself is what gets stored.
ParameterSetting setting(const std::string& option, const std::string& text, bool normalized) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
        throw UsageError(option + " needs NAME=VALUE, not \"" + text + "\"");
    ParameterSetting s{text.substr(0, eq), text.substr(eq + 1), normalized};
    if (normalized) number(option + " " + s.name, s.value, 0.0, 1.0);
    return s;
}

}  // namespace

// Arguments are read left to right, and a repeated option overwrites the earlier value. The
// exceptions are --set, --set-normalized and --channel, which accumulate. Rules linking options
// are checked only after every argument is read, so their order on the line does not matter.
CommandLine CommandLine::parse(int argc, const char* const* argv, const std::string& defaultPlugin) {
    CommandLine c;
    c.plugin = defaultPlugin;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument by advancing the loop index, so that value is not read again as
        // an option or as the MIDI file.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        // Help and version only raise flags and the loop goes on, so a bad option later on still
        // throws. Further down, --channel N sets bit N−1, so --channel 1 --channel 10 gives 0x201.
        if (arg == "-h" || arg == "--help") c.help = true;
        else if (arg == "--version") c.version = true;
        else if (arg == "-p" || arg == "--plugin") c.plugin = value();
        else if (arg == "-o" || arg == "--output") c.output = value();
        else if (arg == "-n" || arg == "--notes") c.notes = value();
        else if (arg == "--format") {
            const std::string f = value();
            // The format is only recorded here. Whether FLAC can hold it is decided when the
            // writer opens the file, once the output name is known.
            if (f == "16") c.format = SampleFormat::Pcm16;
            else if (f == "24") c.format = SampleFormat::Pcm24;
            else if (f == "float" || f == "32f" || f == "32") c.format = SampleFormat::Float32;
            else throw UsageError("--format takes 16, 24 or float, not \"" + f + "\"");
        } else if (arg == "-r" || arg == "--rate") c.sampleRate = integer(arg, value(), 8000, 384000);
        else if (arg == "-b" || arg == "--block-size") {
            std::string b = value();
            // "random" alone means random sizes up to 512, and "random:64" means up to 64. Any
            // other text after "random" goes to integer whole and fails as not a number.
            if (b.rfind("random", 0) == 0) {
                c.randomBlocks = true;
                b = b.size() > 6 && b[6] == ':' ? b.substr(7) : (b.size() == 6 ? "512" : b);
            }
            // The same 1..16384 range applies to a fixed size and to the random upper bound.
            c.blockSize = integer(arg, b, 1, 16384);
        } else if (arg == "--seed") c.seed = static_cast<std::uint32_t>(integer(arg, value(), 0, 2147483647));
        else if (arg == "--tail") c.tailSeconds = number(arg, value(), 0.0, 600.0);
        else if (arg == "--keep-delay") c.keepDelay = true;
        else if (arg == "--quality") {
            // Only "high" and "live" are accepted; without the option, highQuality keeps its
            // default of true.
            const std::string q = value();
            if (q == "high") c.highQuality = true;
            else if (q == "live") c.highQuality = false;
            else throw UsageError("--quality takes high or live, not \"" + q + "\"");
        } else if (arg == "--program") c.program = value();
        else if (arg == "--load") c.load = value();
        else if (arg == "--set") c.settings.push_back(setting(arg, value(), false));
        else if (arg == "--set-normalized") c.settings.push_back(setting(arg, value(), true));
        else if (arg == "--save-program") c.saveProgram = value();
        else if (arg == "--save-bank") c.saveBank = value();
        else if (arg == "-i" || arg == "--input") c.input = value();
        else if (arg == "--channel")
            c.channels = static_cast<std::uint16_t>(c.channels | (1u << (integer(arg, value(), 1, 16) - 1)));
        else if (arg == "--no-program-changes") c.programChanges = false;
        else if (arg == "--midi-info") c.midiInfo = value();
        else if (arg == "--each-program") c.eachProgram = true;
        else if (arg == "--programs") {
            // A range without '-' selects one program: "5" gives 5 to 5. "3-" or "-7" leave one
            // side empty, which integer rejects.
            const std::string range = value();
            const auto dash = range.find('-');
            c.firstProgram = integer(arg, range.substr(0, dash), 0, 65535);
            c.lastProgram = dash == std::string::npos ? c.firstProgram : integer(arg, range.substr(dash + 1), 0, 65535);
            if (c.lastProgram < c.firstProgram) throw UsageError("--programs " + range + " ends before it starts");
        } else if (arg == "--info") c.info = true;
        else if (arg == "--list-programs") c.listPrograms = true;
        else if (arg == "-q" || arg == "--quiet") c.quiet = true;
        else if (!arg.empty() && arg[0] == '-') throw UsageError("unknown option " + arg + " (see --help)");
        else if (c.midiFile.empty()) c.midiFile = arg;
        else throw UsageError("more than one MIDI file given: " + c.midiFile + " and " + arg);
    }
    // A MIDI file and --notes are both sources of notes, so only one may be given.
    if (!c.midiFile.empty() && !c.notes.empty()) throw UsageError("give a MIDI file or --notes, not both");
    if (c.eachProgram && !c.program.empty())
        throw UsageError("--each-program plays every program: leave out --program");
    // lastProgram stays −1 unless --programs was given, so this catches a range used without
    // --each-program.
    if (c.lastProgram >= 0 && !c.eachProgram) throw UsageError("--programs goes with --each-program");
    // Each program renders the same notes, so one of the two note sources must be given.
    if (c.eachProgram && c.midiFile.empty() && c.notes.empty())
        throw UsageError("--each-program needs --notes or a MIDI file to play");
    return c;
}

// The default plug-in path is joined between two raw strings, so it appears right after "(default:
// " in the help text.
std::string CommandLine::helpText(const std::string& defaultPlugin) {
    return R"(Usage: quorvelan-render [options] SONG.mid -o OUT.wav
       quorvelan-render [options] --notes "C4@0+1 E4@0.5+1" -o OUT.flac
       quorvelan-render --each-program --notes LIST -o FOLDER
       quorvelan-render --info | --list-programs [-p PLUGIN]
       quorvelan-render --midi-info SONG.mid

Plays a Standard MIDI File (format 0 or 1; all its channels, or those chosen with --channel,
go to the one instrument) or a note list through a VST 2 instrument and writes the audio.
The plug-in is loaded as any host loads it: its shared library, its entry point, the
dispatcher, processEvents and processReplacing.

Input and output:
  SONG.mid                MIDI file to play
  -n, --notes LIST        play notes instead: NOTE@START+LENGTH[/VELOCITY], separated by
                          commas or spaces; times in seconds; NOTE is 0-127 or a name (C4 = 60,
                          F#3, Bb2); velocity 1-127, default 100
  -o, --output FILE       .wav or .flac; written to a temporary name and renamed when done
      --format F          16, 24 (default) or float (WAV only)
  -i, --input FILE        audio file fed to the plug-in's inputs (same sample rate; a mono
                          file feeds both inputs; silence after its end)

MIDI files:
      --midi-info FILE    list the file's tracks (names, channels, notes, program changes),
                          tempo changes and length, to choose a part; --info with SONG.mid
                          lists the song too
      --channel N         play only MIDI channel N (1-16); repeat for more channels
      --no-program-changes  ignore the file's program changes (keep the chosen program)
      --each-program      render the song (or --notes) once through every program into the
                          folder given with -o, one WAV per program named by number and
                          name, and print each one's level and length
      --programs A-B      with --each-program: only programs A to B (0-based), or only A

Plug-in and state (applied in this order: --load, --program, --set/--set-normalized):
  -p, --plugin FILE       plug-in library (default: )" +
           defaultPlugin + R"()
      --load FILE         program (.fxp) or bank (.fxb) file, parameter or chunk form
      --program P         program number (0-based) or name (exact, else ignoring case)
      --set NAME=VALUE    parameter by the value the plug-in shows (see --info): numbers
                          such as F1Cutoff=6.5 or VCAAtt=0.1 are found by searching the
                          display (which must rise or fall steadily), words such as
                          Wave1=Pulse by matching its text
      --set-normalized NAME=X   parameter by its normalized value 0..1, as hosts send it
      --save-program FILE save the current program (.fxp) after the steps above
      --save-bank FILE    save all programs (.fxb) after the steps above
      --info              print the plug-in's identity and parameters with their texts
      --list-programs     print the program names

Rendering:
  -r, --rate HZ           sample rate (default 44100)
  -b, --block-size N      frames per block (default 512); "random:N" draws each block's
                          size from 1..N (for testing plug-ins), see --seed
      --seed N            seed for random block sizes (default 1)
      --tail SECONDS      longest release tail after the song's end (default 5); stops
                          sooner once the output has stayed below -90 dBFS for 0.2 s. Notes
                          still held at the end are released there.
      --keep-delay        keep the plug-in's initial delay (trimmed by default)
      --quality Q         high (default): Quorvelan's offline resampling, free of aliasing
                          below 20 kHz; live: exactly what it plays live. Other plug-ins
                          always render live
  -q, --quiet             no summary
  -h, --help              this text
      --version           print the version and licence

Errors print one line and exit with status 1 (2 for bad options); no output file is left.
)";
}
