// tools/render/Main.cpp: quorvelan-render, MIDI in, audio out, through a VST 2 plug-in.
#include "tools/render/AudioFileReader.h"
#include "tools/render/AudioFileWriter.h"
#include "tools/render/CommandLine.h"
#include "tools/render/DefaultPlugin.h"
#include "tools/render/LoudnessMeter.h"
#include "tools/render/MidiFileInfo.h"
#include "tools/render/MidiFileReader.h"
#include "tools/render/NoteList.h"
#include "tools/render/ParameterLookup.h"
#include "base/ProjectVersion.h"
#include "host/PluginHost.h"
#include "tools/render/PresetFiles.h"
#include "tools/render/ProgramFileName.h"
#include "tools/render/RenderError.h"
#include "tools/render/Renderer.h"
#include "tools/render/Terminal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#ifndef QV_DEFAULT_PLUGIN
// The fallback plug-in name when the build defines none; DefaultPlugin::choose weighs it against
// the running executable's path.
#define QV_DEFAULT_PLUGIN "Quorvelan.so"
#endif

namespace {

// Set by Ctrl-C: the render stops between blocks and the temporary file is removed.
volatile std::sig_atomic_t interrupted = 0;

// The handler only sets the flag, and the Renderer polls it through settings.stop between blocks.
extern "C" void onInterrupt(int) {
    interrupted = 1;
}

// Gives six characters with one decimal so that table columns line up: 0.5 gives "  -6.0". Zero or
// a negative level gives "  -inf" at the same width.
std::string decibels(double linear) {
    if (linear <= 0.0) return "  -inf";
    char text[32];
    std::snprintf(text, sizeof text, "%6.1f", 20.0 * std::log10(linear));
    return text;
}

// Reads the current values, so it shows the state after any --load, program choice and parameter
// settings.
void printInfo(PluginHost& host, const std::string& path) {
    const vst::AEffect& e = host.effect();
    std::printf("Plug-in:     %s\n", path.c_str());
    std::printf("Name:        %s\n", host.effectName().c_str());
    std::printf("Product:     %s\n", host.productString().c_str());
    std::printf("Vendor:      %s (version %d)\n", host.vendorString().c_str(), host.vendorVersion());
    std::printf("Unique ID:   '%s' (0x%08X), version %d\n", host.uniqueIdText().c_str(),
                static_cast<unsigned>(e.uniqueID), e.version);
    std::printf("Audio:       %d inputs, %d outputs, initial delay %d samples\n", e.numInputs, e.numOutputs,
                e.initialDelay);
    // The first field always prints something, and the others add a leading comma only when their
    // flag is set.
    std::printf("Flags:       %s%s%s%s\n", (e.flags & vst::kFlagIsSynth) ? "synth" : "no synth flag",
                (e.flags & vst::kFlagCanReplacing) ? ", replacing" : "",
                (e.flags & vst::kFlagProgramChunks) ? ", program chunks" : "",
                (e.flags & vst::kFlagHasEditor) ? ", editor" : "");
    std::printf("Programs:    %d (current %d: \"%s\")\n", e.numPrograms, host.currentProgram(),
                host.programName().c_str());
    std::printf("Parameters:  %d\n", e.numParams);
    // The name column is as wide as the longest parameter name, and at least 4 so that the "name"
    // heading fits.
    int width = 4;
    for (int i = 0; i < e.numParams; ++i) width = std::max(width, static_cast<int>(host.parameterName(i).size()));
    std::printf("  %4s  %-*s  %-14s %-8s %s\n", "#", width, "name", "shown", "label", "normalized");
    for (int i = 0; i < e.numParams; ++i) {
        std::printf("  %4d  %-*s  %-14s %-8s %.4f\n", i, width, host.parameterName(i).c_str(),
                    host.parameterDisplay(i).c_str(), host.parameterLabel(i).c_str(), host.getParameter(i));
    }
}

// Text made entirely of decimal digits is an index, so "12" selects program 12 while "12a" is
// looked up as a name. An index outside 0 to numPrograms-1 throws and names the range.
void selectProgram(PluginHost& host, const std::string& program) {
    char* end = nullptr;
    const long number = std::strtol(program.c_str(), &end, 10);
    if (!program.empty() && end == program.c_str() + program.size()) {
        if (number < 0 || number >= host.numPrograms())
            throw RenderError("program " + program + " is out of range (0 to " +
                              std::to_string(host.numPrograms() - 1) + ")");
        host.setProgram(static_cast<int>(number));
        return;
    }
    const auto names = host.programNames();
    // Pass 0 looks for an exact match and pass 1 for a case-insensitive one, so an exact name wins
    // over an earlier program that differs only in case. Among duplicate names, the lowest index
    // wins.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            bool same = names[i] == program;
            if (pass == 1) {
                same = names[i].size() == program.size();
                for (std::size_t k = 0; same && k < program.size(); ++k)
                    same = std::tolower(static_cast<unsigned char>(names[i][k])) ==
                           std::tolower(static_cast<unsigned char>(program[k]));
            }
            if (same) {
                host.setProgram(static_cast<int>(i));
                return;
            }
        }
    }
    throw RenderError("no program is named \"" + program + "\" (see --list-programs)");
}

// Settings are applied in order, so a parameter named twice ends with its last value. The lookup
// is built only when there is something to look up.
void applySettings(PluginHost& host, const std::vector<ParameterSetting>& settings) {
    if (settings.empty()) return;
    ParameterLookup lookup(host);
    for (const ParameterSetting& s : settings) {
        const int index = lookup.indexOf(s.name);
        if (index < 0) throw RenderError("the plug-in has no parameter named \"" + s.name + "\" (see --info)");
        // strtod, not stof: stof throws on values below the float range that the parser accepted.
        const float value = s.normalized ? static_cast<float>(std::strtod(s.value.c_str(), nullptr))
                                         : lookup.normalizedForShown(index, s.value);
        host.setParameter(index, value);
    }
}

// Sample rate, block size and --load: what every instance needs before a program is chosen.
void prepare(PluginHost& host, const CommandLine& options, bool renders, bool withInput) {
    // Outputs are required only when rendering, so a plug-in without outputs can still be
    // inspected with --info. Both checks throw before the rate or block size is touched.
    if (renders && host.effect().numOutputs < 1) throw RenderError("the plug-in has no audio outputs");
    if (withInput && host.effect().numInputs < 1) throw RenderError("the plug-in has no audio inputs for --input");
    host.setSampleRate(options.sampleRate);
    host.setBlockSize(options.blockSize);
    // The preset file is loaded after the rate and block size are set, and before run or
    // renderEachProgram picks a program.
    if (!options.load.empty()) presetfiles::load(host, options.load);
}

// Carries everything the summary or table row prints, so that the host and writer can go out of
// scope first.
struct RenderOutcome {
    RenderResult result;
    bool highQuality = false;
    int channels = 0;
    std::int64_t clipped = 0;
    double lufs = 0.0, truePeakDb = 0.0;  // integrated loudness and true peak of the file
};

// The file is opened before resume(), so an output that cannot be opened throws before the plug-in
// processes anything. Each block is written and measured by the same callback, so the loudness
// describes the file exactly. commit() is reached only when render() returns.
RenderOutcome renderTo(PluginHost& host, const MidiSong& song, const AudioFileReader* input, const CommandLine& options,
                       const std::string& path, bool progress) {
    // Only Quorvelan knows the call; any other plug-in, or a refusal, renders live. A fresh
    // instance is live, so live needs no call.
    const bool highQuality = options.highQuality && host.requestQuality(true);

    RenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.randomBlocks = options.randomBlocks;
    settings.seed = options.seed;
    settings.tailSeconds = options.tailSeconds;
    settings.compensateDelay = !options.keepDelay;
    settings.progress = progress;
    settings.stop = &interrupted;
    Renderer renderer(host, settings);
    AudioFileWriter writer;
    writer.open(path, renderer.outputChannels(), options.sampleRate, options.format);
    LoudnessMeter loudness(renderer.outputChannels(), options.sampleRate);
    host.resume();
    RenderOutcome outcome;
    outcome.result = renderer.render(song, input, [&](const float* data, std::int64_t frames) {
        writer.write(data, frames);
        loudness.add(data, frames);
    });
    outcome.lufs = loudness.integratedLufs();
    outcome.truePeakDb = loudness.truePeakDb();
    host.suspend();
    writer.commit();
    outcome.channels = renderer.outputChannels();
    outcome.clipped = writer.clippedSamples();
    outcome.highQuality = highQuality;
    return outcome;
}

// Starts at 0, so an empty list gives 0, which decibels() shows as -inf.
double loudest(const std::vector<double>& levels) {
    double v = 0.0;
    for (double l : levels) v = std::max(v, l);
    return v;
}

// --each-program: one fresh instance per program, so that no program hears another's tail.
void renderEachProgram(const CommandLine& options, const MidiSong& song, const AudioFileReader* input) {
    namespace fs = std::filesystem;
    // A throwaway instance, used only to read the program names and ended by the block before any
    // per-program instance starts.
    std::vector<std::string> names;
    {
        PluginHost host(options.plugin);
        prepare(host, options, true, input != nullptr);
        names = host.programNames();
    }
    if (names.empty()) throw RenderError("the plug-in has no programs");
    const std::size_t first = static_cast<std::size_t>(options.firstProgram);
    // A negative lastProgram means up to the last program: with 128 programs, last is 127.
    const std::size_t last = options.lastProgram < 0 ? names.size() - 1 : static_cast<std::size_t>(options.lastProgram);
    if (last >= names.size())
        throw RenderError("--programs reaches past the last program (" + std::to_string(names.size() - 1) + ")");
    std::error_code failure;
    fs::create_directories(options.output, failure);
    if (!fs::is_directory(options.output))
        throw RenderError("cannot make the folder " + options.output + (failure ? ": " + failure.message() : ""));
    // Index digits are at least 3 and widen only when the highest index needs it: with 1000 names
    // the highest is 999 (3 digits), and with 1001 it is 1000 (4 digits).
    const int digits = std::max(3, static_cast<int>(std::to_string(names.size() - 1).size()));
    int width = 4;
    for (const std::string& n : names) width = std::max(width, static_cast<int>(n.size()));
    if (!options.quiet)
        std::printf("%*s  %-*s  %9s  %9s  %8s  %s\n", digits, "#", width, "name", "peak dBFS", "RMS dBFS", "length s",
                    "file");
    // Each program gets a new instance, set up the same way. The program is set before the
    // settings, so the settings override that program's values.
    for (std::size_t p = first; p <= last; ++p) {
        PluginHost host(options.plugin);
        prepare(host, options, true, input != nullptr);
        host.setProgram(static_cast<int>(p));
        applySettings(host, options.settings);
        const std::string file = ProgramFileName::make(static_cast<int>(p), digits, names[p], ".wav");
        // Progress is off here, so that a progress display does not mix with the table rows.
        const RenderOutcome o = renderTo(host, song, input, options, (fs::path(options.output) / file).string(), false);
        if (!options.quiet) {
            std::printf("%*zu  %-*s  %9s  %9s  %8.2f  %s%s\n", digits, p, width, names[p].c_str(),
                        decibels(loudest(o.result.peak)).c_str(), decibels(loudest(o.result.rms)).c_str(),
                        static_cast<double>(o.result.frames) / options.sampleRate, file.c_str(),
                        o.clipped > 0 ? "  (clipped)" : "");
            // Flushing makes each row appear once its file is done, even when stdout is a pipe.
            std::fflush(stdout);
        }
    }
}

bool asksQueries(const CommandLine& options) {
    return options.info || options.listPrograms || !options.midiInfo.empty();
}

// With a query and no output, a song given with it is only described.
bool rendersSong(const CommandLine& options) {
    // A song comes from a MIDI file, from --notes, or both. Given with a query and no -o, it is
    // only described.
    const bool hasSong = !options.midiFile.empty() || !options.notes.empty();
    return hasSong && !(asksQueries(options) && options.output.empty());
}

// The combinations of options that ask for nothing, or for a render with nowhere to go.
void checkUsage(const CommandLine& options, bool renders) {
    // A save counts as work on its own, so saving a program or bank needs no song and no query.
    if (!asksQueries(options) && !renders && options.saveProgram.empty() && options.saveBank.empty())
        throw UsageError("nothing to do: give a MIDI file or --notes, and -o OUT.wav (see --help)");
    if (renders && options.output.empty())
        throw UsageError(options.eachProgram ? "no output folder: give -o FOLDER"
                                             : "no output file: give -o OUT.wav or OUT.flac");
    if (!options.output.empty() && !renders) throw UsageError("-o needs a MIDI file or --notes to play");
    // typeFor() is empty for names without a sound-file ending, so "out" passes here while
    // "out.wav" is refused as a folder.
    if (options.eachProgram && !AudioFileWriter::typeFor(options.output).empty())
        throw UsageError("--each-program writes into a folder: -o " + options.output + " names a sound file");
    if (!options.eachProgram && !options.output.empty() && AudioFileWriter::typeFor(options.output).empty())
        throw UsageError("output " + options.output + ": the name must end in .wav or .flac");
}

// --midi-info. Returns true when that was all there was to do.
bool describeMidiInfo(const CommandLine& options, bool renders) {
    // Runs before any plug-in is loaded. run() returns at once only when this function reports
    // that no render, query or save remains.
    MidiSong described;
    std::string error;
    if (!MidiFileReader::readFile(options.midiInfo, described, error)) throw RenderError(error);
    std::fputs(MidiFileInfo::describe(described, options.midiInfo).c_str(), stdout);
    return !options.info && !options.listPrograms && !renders && options.saveProgram.empty() &&
           options.saveBank.empty();
}

// The MIDI file and --notes, on all their channels.
MidiSong readSong(const CommandLine& options) {
    MidiSong song;
    std::string error;
    // Both sources fill the same song, with the file read first and the --notes parsed into it
    // after.
    if (!options.midiFile.empty() && !MidiFileReader::readFile(options.midiFile, song, error)) throw RenderError(error);
    if (!options.notes.empty() && !NoteList::parse(options.notes, song, error)) throw RenderError(error);
    return song;
}

// A render of chosen channels that hold no notes would be silence: it is refused, naming the
// channels that do play.
void checkChosenChannelsPlay(const MidiSong& song, std::uint16_t channels) {
    // A mask of 0 means all channels and is never refused. Bit c stands for channel c+1, and
    // withNotes collects every channel that has notes, for the message.
    if (channels == 0 || song.noteCount(channels) != 0) return;
    std::uint16_t withNotes = 0;
    for (int c = 0; c < 16; ++c)
        if (song.noteCount(static_cast<std::uint16_t>(1u << c)) > 0)
            withNotes = static_cast<std::uint16_t>(withNotes | (1u << c));
    // x & (x-1) clears the lowest set bit, so it is nonzero only when two or more channels are
    // chosen: 0b0110 gives 0b0100, which reads "channels".
    const bool several = (channels & (channels - 1)) != 0;
    throw RenderError(std::string(several ? "channels " : "channel ") + MidiSong::channelList(channels) +
                      (several ? " play" : " plays") + " no notes" +
                      (withNotes ? " (notes are on " + MidiSong::channelList(withNotes) + "; see --midi-info)" : ""));
}

// Program, parameter settings and the program and bank files saved from them.
void setUpInstance(PluginHost& host, const CommandLine& options) {
    // The order matters: the program first, then the settings over it, then the saves, so saved
    // files hold the adjusted values.
    if (!options.program.empty()) selectProgram(host, options.program);
    applySettings(host, options.settings);
    if (!options.saveProgram.empty()) presetfiles::save(host, options.saveProgram, false);
    if (!options.saveBank.empty()) presetfiles::save(host, options.saveBank, true);
}

// --info and --list-programs, shown after the set-up, so that --info tells what a render would
// start from.
void printQueries(PluginHost& host, const CommandLine& options) {
    if (options.info) printInfo(host, options.plugin);
    // The MIDI file is described here only when --midi-info did not already print it. The read
    // result is ignored because readSong() in run() has already read this file without error.
    if (options.info && !options.midiFile.empty() && options.midiInfo.empty()) {
        std::fputs("\n", stdout);
        MidiSong described;
        std::string error;
        MidiFileReader::readFile(options.midiFile, described, error);
        std::fputs(MidiFileInfo::describe(described, options.midiFile).c_str(), stdout);
    }
    if (options.listPrograms) {
        const auto names = host.programNames();
        for (std::size_t i = 0; i < names.size(); ++i) std::printf("%4zu  %s\n", i, names[i].c_str());
    }
}

void printRenderSummary(const CommandLine& options, const RenderOutcome& outcome, const std::string& mergedNote) {
    const RenderResult& result = outcome.result;
    const double seconds = static_cast<double>(result.frames) / options.sampleRate;
    std::printf("Wrote %s: %.2f s, %d Hz, %d channel%s\n", options.output.c_str(), seconds, options.sampleRate,
                outcome.channels, outcome.channels == 1 ? "" : "s");
    std::printf("  quality %s%s\n", outcome.highQuality ? "high" : "live",
                options.highQuality && !outcome.highQuality ? " (the plug-in has no high-quality path)" : "");
    // One channel is labelled "mono". Otherwise the channel index picks "left " or "right", both
    // five characters wide.
    static const char* kNames[2] = {"left ", "right"};
    for (std::size_t c = 0; c < result.peak.size(); ++c) {
        std::printf("  %s peak %s dBFS   RMS %s dBFS\n", result.peak.size() == 1 ? "mono " : kNames[c],
                    decibels(result.peak[c]).c_str(), decibels(result.rms[c]).c_str());
    }
    printLoudness(outcome.lufs, outcome.truePeakDb);
    if (outcome.clipped > 0)
        std::printf("  %lld samples clipped at full scale\n", static_cast<long long>(outcome.clipped));
    // Speed is audio seconds over wall seconds, so 10 s rendered in 2 s prints 5.0x. A zero wall
    // time prints 0.0 instead of dividing.
    std::printf("Rendered in %.2f s: %.1fx realtime\n", result.wallSeconds,
                result.wallSeconds > 0.0 ? seconds / result.wallSeconds : 0.0);
    std::fputs(mergedNote.c_str(), stdout);
}

int run(int argc, char** argv) {
    const std::string defaultPlugin = DefaultPlugin::choose(DefaultPlugin::runningExecutable(), QV_DEFAULT_PLUGIN);
    const CommandLine options = CommandLine::parse(argc, argv, defaultPlugin);
    if (options.help) {
        std::fputs(CommandLine::helpText(defaultPlugin).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        printVersionAndLicence("quorvelan-render");
        return 0;
    }
    const bool renders = rendersSong(options);
    checkUsage(options, renders);

    // Everything that can be checked without the plug-in is checked first.
    if (!options.midiInfo.empty() && describeMidiInfo(options, renders)) return 0;
    MidiSong song = readSong(options);
    const std::string mergedNote =
        options.channels == 0 && !options.midiFile.empty() ? MidiFileInfo::mergedChannelsNote(song) : "";
    if (renders) checkChosenChannelsPlay(song, options.channels);
    // 0xFFFF selects all 16 channels when none is chosen. Program changes are dropped under
    // --each-program, where each file's program is set directly.
    song.select(options.channels ? options.channels : 0xFFFF, options.programChanges && !options.eachProgram);
    AudioFileReader input;
    // The input audio is loaded at the render's sample rate.
    if (!options.input.empty()) input.load(options.input, options.sampleRate);
    const AudioFileReader* inputOrNull = options.input.empty() ? nullptr : &input;

    // The handlers are installed only after every check that needs no plug-in, and before either
    // render path.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    if (renders && options.eachProgram) {
        renderEachProgram(options, song, inputOrNull);
        return 0;
    }

    // A single instance serves the set-up, the saves, the queries and the render, in that order.
    PluginHost host(options.plugin);
    prepare(host, options, renders, inputOrNull != nullptr);
    setUpInstance(host, options);
    printQueries(host, options);
    if (!renders) return 0;

    // A progress display is shown only when stderr is a terminal and the song lasts longer than 2
    // s.
    const RenderOutcome outcome = renderTo(host, song, inputOrNull, options, options.output,
                                           terminal::stderrIsTerminal() && song.endSeconds > 2.0);
    if (!options.quiet) printRenderSummary(options, outcome, mergedNote);
    return 0;
}

}  // namespace

// Exit status is 2 for a usage error, 1 for any other exception and 0 otherwise. UsageError is
// caught first, so it keeps its own status.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "quorvelan-render: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvelan-render: %s\n", e.what());
        return 1;
    }
}
