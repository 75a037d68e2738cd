// tools/render/Main.cpp: quorvelan-render, MIDI in, audio out, through a VST 2 plug-in.
#include "tools/render/AudioFileReader.h"
#include "tools/render/AudioFileWriter.h"
#include "tools/render/CommandLine.h"
#include "tools/render/MidiFileReader.h"
#include "tools/render/NoteList.h"
#include "tools/render/ParameterLookup.h"
#include "tools/render/PluginHost.h"
#include "tools/render/PresetFiles.h"
#include "tools/render/RenderError.h"
#include "tools/render/Renderer.h"
#include "tools/render/Terminal.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#ifndef QV_DEFAULT_PLUGIN
#define QV_DEFAULT_PLUGIN "Quorvelan.so"
#endif

namespace {

// Set by Ctrl-C: the render stops between blocks and the temporary file is removed.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) { interrupted = 1; }

std::string decibels(double linear) {
    if (linear <= 0.0) return "  -inf";
    char text[32];
    std::snprintf(text, sizeof text, "%6.1f", 20.0 * std::log10(linear));
    return text;
}

void printInfo(PluginHost& host, const std::string& path) {
    const vst::AEffect& e = host.effect();
    std::printf("Plug-in:     %s\n", path.c_str());
    std::printf("Name:        %s\n", host.effectName().c_str());
    std::printf("Product:     %s\n", host.productString().c_str());
    std::printf("Vendor:      %s (version %d)\n", host.vendorString().c_str(), host.vendorVersion());
    std::printf("Unique ID:   '%s' (0x%08X), version %d\n", host.uniqueIdText().c_str(),
                static_cast<unsigned>(e.uniqueID), e.version);
    std::printf("Audio:       %d inputs, %d outputs, initial delay %d samples\n", e.numInputs,
                e.numOutputs, e.initialDelay);
    std::printf("Flags:       %s%s%s%s\n", (e.flags & vst::kFlagIsSynth) ? "synth" : "no synth flag",
                (e.flags & vst::kFlagCanReplacing) ? ", replacing" : "",
                (e.flags & vst::kFlagProgramChunks) ? ", program chunks" : "",
                (e.flags & vst::kFlagHasEditor) ? ", editor" : "");
    std::printf("Programs:    %d (current %d: \"%s\")\n", e.numPrograms, host.currentProgram(),
                host.programName().c_str());
    std::printf("Parameters:  %d\n", e.numParams);
    int width = 4;
    for (int i = 0; i < e.numParams; ++i) width = std::max(width, static_cast<int>(host.parameterName(i).size()));
    std::printf("  %4s  %-*s  %-14s %-8s %s\n", "#", width, "name", "shown", "label", "normalized");
    for (int i = 0; i < e.numParams; ++i) {
        std::printf("  %4d  %-*s  %-14s %-8s %.4f\n", i, width, host.parameterName(i).c_str(),
                    host.parameterDisplay(i).c_str(), host.parameterLabel(i).c_str(), host.getParameter(i));
    }
}

void selectProgram(PluginHost& host, const std::string& program) {
    char* end = nullptr;
    const long number = std::strtol(program.c_str(), &end, 10);
    if (!program.empty() && end == program.c_str() + program.size()) {
        if (number < 0 || number >= host.numPrograms())
            throw RenderError("program " + program + " is out of range (0 to " + std::to_string(host.numPrograms() - 1) + ")");
        host.setProgram(static_cast<int>(number));
        return;
    }
    const auto names = host.programNames();
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            bool same = names[i] == program;
            if (pass == 1) {
                same = names[i].size() == program.size();
                for (std::size_t k = 0; same && k < program.size(); ++k)
                    same = std::tolower(static_cast<unsigned char>(names[i][k])) == std::tolower(static_cast<unsigned char>(program[k]));
            }
            if (same) {
                host.setProgram(static_cast<int>(i));
                return;
            }
        }
    }
    throw RenderError("no program is named \"" + program + "\" (see --list-programs)");
}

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

int run(int argc, char** argv) {
    const CommandLine options = CommandLine::parse(argc, argv, QV_DEFAULT_PLUGIN);
    if (options.help) {
        std::fputs(CommandLine::helpText(QV_DEFAULT_PLUGIN).c_str(), stdout);
        return 0;
    }
    const bool renders = !options.midiFile.empty() || !options.notes.empty();
    if (!options.info && !options.listPrograms && !renders && options.saveProgram.empty() && options.saveBank.empty())
        throw UsageError("nothing to do: give a MIDI file or --notes, and -o OUT.wav (see --help)");
    if (renders && options.output.empty()) throw UsageError("no output file: give -o OUT.wav or OUT.flac");
    if (!options.output.empty() && !renders) throw UsageError("-o needs a MIDI file or --notes to play");
    if (!options.output.empty() && AudioFileWriter::typeFor(options.output).empty())
        throw UsageError("output " + options.output + ": the name must end in .wav or .flac");

    // Everything that can be checked without the plug-in is checked first.
    MidiSong song;
    std::string error;
    if (!options.midiFile.empty() && !MidiFileReader::readFile(options.midiFile, song, error)) throw RenderError(error);
    if (!options.notes.empty() && !NoteList::parse(options.notes, song, error)) throw RenderError(error);
    AudioFileReader input;
    if (!options.input.empty()) input.load(options.input, options.sampleRate);

    PluginHost host(options.plugin);
    if (renders && host.effect().numOutputs < 1) throw RenderError("the plug-in has no audio outputs");
    if (!options.input.empty() && host.effect().numInputs < 1) throw RenderError("the plug-in has no audio inputs for --input");

    host.setSampleRate(options.sampleRate);
    host.setBlockSize(options.blockSize);
    if (!options.load.empty()) presetfiles::load(host, options.load);
    if (!options.program.empty()) selectProgram(host, options.program);
    applySettings(host, options.settings);
    if (!options.saveProgram.empty()) presetfiles::save(host, options.saveProgram, false);
    if (!options.saveBank.empty()) presetfiles::save(host, options.saveBank, true);
    // Shown after the steps above, so that --info tells what a render would start from.
    if (options.info) printInfo(host, options.plugin);
    if (options.listPrograms) {
        const auto names = host.programNames();
        for (std::size_t i = 0; i < names.size(); ++i) std::printf("%4zu  %s\n", i, names[i].c_str());
    }
    if (!renders) return 0;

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
    settings.progress = terminal::stderrIsTerminal() && song.endSeconds > 2.0;
    settings.stop = &interrupted;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    Renderer renderer(host, settings);
    AudioFileWriter writer;
    writer.open(options.output, renderer.outputChannels(), options.sampleRate, options.format);
    host.resume();
    const RenderResult result = renderer.render(song, options.input.empty() ? nullptr : &input,
                                                [&](const float* data, std::int64_t frames) { writer.write(data, frames); });
    host.suspend();
    writer.commit();

    if (!options.quiet) {
        const double seconds = static_cast<double>(result.frames) / options.sampleRate;
        std::printf("Wrote %s: %.2f s, %d Hz, %d channel%s\n", options.output.c_str(), seconds,
                    options.sampleRate, renderer.outputChannels(), renderer.outputChannels() == 1 ? "" : "s");
        std::printf("  quality %s%s\n", highQuality ? "high" : "live",
                    options.highQuality && !highQuality ? " (the plug-in has no high-quality path)" : "");
        static const char* kNames[2] = {"left ", "right"};
        for (std::size_t c = 0; c < result.peak.size(); ++c) {
            std::printf("  %s peak %s dBFS   RMS %s dBFS\n", result.peak.size() == 1 ? "mono " : kNames[c],
                        decibels(result.peak[c]).c_str(), decibels(result.rms[c]).c_str());
        }
        if (writer.clippedSamples() > 0)
            std::printf("  %lld samples clipped at full scale\n", static_cast<long long>(writer.clippedSamples()));
        std::printf("Rendered in %.2f s: %.1fx realtime\n", result.wallSeconds,
                    result.wallSeconds > 0.0 ? seconds / result.wallSeconds : 0.0);
    }
    return 0;
}

}  // namespace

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
