// standalone/CommandLine.cpp: long options, each with its value either after '=' or as the next
// argument.
#include "standalone/CommandLine.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Parses a whole base-10 integer and accepts it only inside [low, high], writing value only on
// success. An empty string, trailing text such as "48k", or a number too large for long (strtol
// sets errno) all fail. For example, "96000" with 8000..384000 gives 96000, while "7999" fails.
bool parseInt(const std::string& text, int low, int high, int& value) {
    if (text.empty()) return false;
    // errno has to be cleared first, because strtol sets it only on overflow; a value left over
    // from an earlier call would otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // *end != 0 rejects partial parses. The range test runs on the long before the cast, so the
    // value stored in the int is always within [low, high].
    if (errno != 0 || *end != 0 || parsed < low || parsed > high) return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

// Inverse of the --driver spellings that parse accepts; any value other than Jack or Alsa prints
// as "auto".
const char* CommandLine::driverName(StandaloneOptions::Driver driver) {
    switch (driver) {
        case StandaloneOptions::Driver::Jack: return "jack";
        case StandaloneOptions::Driver::Alsa: return "alsa";
        default: return "auto";
    }
}

// Resets options first, so nothing carries over from an earlier call. It walks argv once: bare
// words become the single start file, "--" turns every later word into a file, and each option is
// matched by its full name, with its value taken from after '=' or from the next argument. It
// stops at the first mistake, leaving options partly filled.
bool CommandLine::parse(int argc, const char* const* argv, StandaloneOptions& options, std::string& error) {
    options = StandaloneOptions{};
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" and an empty argument count as file names, not options; after "--", even
        // words starting with '-' do.
        if (filesOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            // A second file is an error rather than a replacement; for example, "a.fxp b.fxb"
            // fails and the message names both.
            if (!options.file.empty()) {
                error = "only one file can be loaded at start (" + options.file + ", " + arg + ")";
                return false;
            }
            options.file = arg;
            continue;
        }
        if (arg == "--") {
            filesOnly = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        const auto equals = arg.find('=');
        // Only long options split at '='. "--rate=44100" becomes arg "--rate" with value "44100",
        // while "-r=44100" stays whole and is reported as an unknown option.
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
            hasValue = true;
        }
        // flag rejects an inline value, so "--headless=yes" is an error rather than being read as
        // --headless.
        auto flag = [&](bool& target) {
            if (hasValue) {
                error = arg + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        // When no '=' value was given, this consumes the next argv entry and advances the loop
        // index, so that entry is not parsed again. An inline empty value such as "--device="
        // counts as given, and each option then checks it for emptiness.
        auto needValue = [&]() {
            if (hasValue) return true;
            if (i + 1 >= argc) {
                error = arg + " needs a value (see --help)";
                return false;
            }
            value = argv[++i];
            return true;
        };
        if (arg == "-h" || arg == "--help") {
            if (!flag(options.help)) return false;
        } else if (arg == "--version") {
            if (!flag(options.version)) return false;
        } else if (arg == "--list-devices") {
            if (!flag(options.listDevices)) return false;
        } else if (arg == "--headless") {
            if (!flag(options.headless)) return false;
        } else if (arg == "--fresh") {
            if (!flag(options.fresh)) return false;
        } else if (arg == "--no-connect" || arg == "--connect") {
            // Both spellings share one value check, and the later one wins: "--no-connect
            // --connect" leaves autoConnect true.
            bool dummy = false;
            if (!flag(dummy)) return false;
            options.autoConnect = arg == "--connect";
        } else if (arg == "--driver" || arg == "-d") {
            if (!needValue()) return false;
            if (value == "jack") options.driver = StandaloneOptions::Driver::Jack;
            else if (value == "alsa") options.driver = StandaloneOptions::Driver::Alsa;
            else if (value == "auto") options.driver = StandaloneOptions::Driver::Auto;
            else {
                error = "--driver is jack, alsa or auto, not '" + value + "'";
                return false;
            }
        } else if (arg == "--device") {
            if (!needValue()) return false;
            if (value.empty()) {
                error = "--device needs a name";
                return false;
            }
            options.device = value;
        } else if (arg == "--rate" || arg == "-r") {
            int rate = 0;
            if (!needValue()) return false;
            if (!parseInt(value, 8000, 384000, rate)) {
                error = "--rate is a sample rate from 8000 to 384000 Hz, not '" + value + "'";
                return false;
            }
            options.sampleRate = rate;
        } else if (arg == "--period" || arg == "-p") {
            int period = 0;
            if (!needValue()) return false;
            if (!parseInt(value, 16, 8192, period)) {
                error = "--period is 16 to 8192 frames, not '" + value + "'";
                return false;
            }
            options.period = period;
        } else if (arg == "--midi" || arg == "-m") {
            if (!needValue()) return false;
            if (value.empty()) {
                error = "--midi needs a port name or 'all'";
                return false;
            }
            // The optional list is created on the first --midi, so it stays unset when no --midi
            // is given. Each repeat appends, and duplicates are kept.
            if (!options.midiPorts) options.midiPorts.emplace();
            options.midiPorts->push_back(value);
        } else if (arg == "--channel" || arg == "-c") {
            int channel = 0;
            if (!needValue()) return false;
            // "omni" and "all" both map to 0, the value ChannelFilter uses for omni. Numbers
            // outside 1..16 fail instead of falling back to omni.
            if (value == "omni" || value == "all") channel = 0;
            else if (!parseInt(value, 1, 16, channel)) {
                error = "--channel is 1 to 16 or omni, not '" + value + "'";
                return false;
            }
            options.channel = channel;
        } else if (arg == "--program") {
            if (!needValue()) return false;
            if (value.empty()) {
                error = "--program needs a number or a name";
                return false;
            }
            // The program is kept as text here; main resolves it to an index or a name once the
            // instrument exists.
            options.program = value;
        } else {
            error = "unknown option " + arg + " (see --help)";
            return false;
        }
    }
    return true;
}

std::string CommandLine::helpText() {
    return "Usage: quorvelan [OPTION]... [FILE]\n"
           "Plays the Quorvelan synthesizer through JACK or ALSA. FILE is a program (.fxp), a bank\n"
           "(.fxb) or a saved state to load at start.\n"
           "\n"
           "  -d, --driver jack|alsa|auto  audio and MIDI system (auto: JACK when a server runs,\n"
           "                               else ALSA)\n"
           "      --device NAME            ALSA PCM device (default \"default\"), or the JACK\n"
           "                               server to join\n"
           "  -r, --rate HZ                ALSA sample rate (default 48000; JACK uses the server's)\n"
           "  -p, --period FRAMES          ALSA period size (default 256; JACK uses the server's)\n"
           "  -m, --midi PORT|all          MIDI source to connect; repeat for more (default all)\n"
           "  -c, --channel 1-16|omni      MIDI channel to listen on (default omni)\n"
           "      --no-connect             leave the wiring to a patchbay: connect neither the\n"
           "                               outputs nor any MIDI source\n"
           "      --program N|NAME         start on this program (1-128, or its name)\n"
           "      --headless               no window\n"
           "      --list-devices           list audio devices and MIDI sources, then quit\n"
           "      --fresh                  start from the factory bank and default settings\n"
           "      --version                print the version and quit\n"
           "  -h, --help                   this text\n"
           "\n"
           "The bank, the current program and the settings are saved on quit under\n"
           "$XDG_CONFIG_HOME/quorvelan/ (~/.config/quorvelan/) and restored at the next start.\n"
           "Options given here override the saved settings and are saved with them.\n";
}
