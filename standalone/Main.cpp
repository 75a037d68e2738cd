// standalone/Main.cpp: the quorvelan program: command line, session, audio driver, window, and
// the main loop that keeps them going until a signal or the window ends it.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "base/ProjectVersion.h"
#include "frame/Instrument.h"
#include "plugin/PluginLibrary.h"
#include "plugin/SynthPlugin.h"
#include "standalone/CommandLine.h"
#include "standalone/InstrumentRunner.h"
#include "standalone/ProgramFiles.h"
#include "standalone/SessionStore.h"
#include "standalone/platform/AlsaDriver.h"
#include "standalone/platform/JackDriver.h"
#include "standalone/platform/StandaloneWindow.h"

namespace {

// The synthesizer itself, with no plug-in format around it; null when it cannot be built.
// The library's tables are set up here: in a plug-in its load hook does that.
Instrument* createSynth(InstrumentHost* host, bool withEditor) {
    // Library setup is attempted only when the library is not ready yet; if it fails, there is no
    // instrument. The build without an editor uses nothrow new, so running out of memory comes
    // back as null.
    if (!isLibraryReady() && !libraryAttach()) return nullptr;
    if (withEditor) return SynthPlugin::createWithEditor(host);
    return new (std::nothrow) SynthPlugin(nullptr, host);
}

std::atomic<bool> quitAsked{false};

// Only sets the atomic flag, which the main loop checks between polls.
void onSignal(int) {
    quitAsked = true;
}

void report(const std::string& line) {
    std::fprintf(stderr, "quorvelan: %s\n", line.c_str());
}

// 1-based number, or a program name (case-insensitive); -1 when none matches.
int findProgram(Instrument& instrument, const std::string& wanted) {
    // Text that is wholly a number picks a program by 1-based index: "3" gives index 2, while "0"
    // or a number above the count gives -1. Anything else, such as "3a", is compared with each
    // program's name.
    char* end = nullptr;
    const long number = std::strtol(wanted.c_str(), &end, 10);
    if (end && *end == 0 && !wanted.empty())
        return (number >= 1 && number <= instrument.programCount()) ? int(number - 1) : -1;
    for (int i = 0; i < instrument.programCount(); ++i) {
        char name[64] = {};
        // Names are read into 64 bytes, so a longer stored name is cut to 63 characters before the
        // comparison.
        if (instrument.getProgramNameIndexed(i, name, sizeof name) && strcasecmp(name, wanted.c_str()) == 0) return i;
    }
    return -1;
}

// An empty JACK listing is reported as no server running; ALSA devices are listed either way.
void listDevices(const SessionSettings& settings) {
    const auto jack = JackDriver::listPorts(settings.jackServer);
    if (jack.empty()) std::printf("JACK: no server running\n");
    for (const auto& line : jack) std::printf("%s\n", line.c_str());
    for (const auto& line : AlsaDriver::listDevices()) std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything can be seen from outside: a quit asked early still saves the session.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    StandaloneOptions options;
    std::string error;
    // Usage mistakes (bad arguments, an unknown program) exit with 2, failures at run time with 1,
    // and finished runs with 0.
    if (!CommandLine::parse(argc, argv, options, error)) {
        report(error);
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLine::helpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        printVersionAndLicence("quorvelan");
        return 0;
    }

    InstrumentRunner runner;
    // The editor is built only when a window may open; headless and --list-devices runs skip it.
    std::unique_ptr<Instrument> instrument(createSynth(&runner, !options.headless && !options.listDevices));
    if (!instrument) {
        report("the instrument could not be built (out of memory?)");
        return 1;
    }
    runner.attach(instrument.get());

    SessionStore store(SessionStore::defaultFolder(), instrument->info().uniqueId, instrument->info().vendorVersion,
                       instrument->programCount());
    SessionSettings settings;
    // --fresh skips reading the saved settings and state; command-line options still apply on top
    // of the defaults.
    if (!options.fresh) {
        settings = store.loadSettings();
        if (!store.problem().empty()) report(store.problem());
    }
    // Options override the loaded settings; the callback lets apply ask whether a named JACK
    // server is running.
    settings.apply(options, [](const std::string& name) { return JackDriver::serverRunning(name); });
    if (options.listDevices) {
        listDevices(settings);
        return 0;
    }
    if (!options.fresh) {
        const SessionState state = store.loadState();
        if (state.status == SessionState::Outcome::Loaded) {
            // The bank is restored first and the program chosen after, so the saved program index
            // refers to the restored bank.
            instrument->setState(state.bank.data(), static_cast<std::int32_t>(state.bank.size()), StateScope::Bank);
            instrument->setProgram(state.currentProgram);
        } else if (state.status == SessionState::Outcome::Damaged) {
            report(store.problem());
        }
    }
    // The program first: a program file given too goes into it.
    if (options.program) {
        const int program = findProgram(*instrument, *options.program);
        if (program < 0) {
            report("no program '" + *options.program + "' (give 1 to " + std::to_string(instrument->programCount()) +
                   " or a name)");
            return 2;
        }
        instrument->setProgram(program);
    }
    // Runs after the program choice, so a program file loads into the program just chosen.
    if (!options.file.empty() && !ProgramFiles::load(*instrument, options.file, error)) {
        report(error);
        return 1;
    }
    runner.setChannel(settings.channel);

    // Auto is resolved here: JACK when its server answers, otherwise ALSA.
    StandaloneOptions::Driver driverKind = settings.driver;
    if (driverKind == StandaloneOptions::Driver::Auto)
        driverKind = JackDriver::serverRunning(settings.jackServer) ? StandaloneOptions::Driver::Jack
                                                                    : StandaloneOptions::Driver::Alsa;
    std::unique_ptr<AudioDriver> driver;
    if (driverKind == StandaloneOptions::Driver::Jack) {
        JackDriver::Config config;
        config.serverName = settings.jackServer;
        config.autoConnect = settings.autoConnect;
        config.midiPorts = settings.midiPorts;
        // Only JACK receives the saved output connections; ALSA receives the rate and period
        // instead.
        config.outputConnections = settings.outputConnections;
        driver = std::make_unique<JackDriver>(config);
    } else {
        AlsaDriver::Config config;
        config.device = settings.alsaDevice;
        config.sampleRate = settings.sampleRate;
        config.period = settings.period;
        config.autoConnect = settings.autoConnect;
        config.midiPorts = settings.midiPorts;
        driver = std::make_unique<AlsaDriver>(config);
    }
    if (!driver->start(runner, error)) {
        report(error);
        return 1;
    }
    report(driver->describe());

    std::unique_ptr<StandaloneWindow> window;
    if (!options.headless) {
        // A window that fails to open is not fatal; the program carries on headless.
        window = std::make_unique<StandaloneWindow>(*instrument, runner, *driver, settings);
        if (!window->open(error)) {
            report(error + "; running without a window");
            window.reset();
        }
    }

    // Each pass polls the driver and lets the window run; idle() returning false ends the loop, as
    // does a signal. The sleep is 15 ms while a window is up and 50 ms without one.
    while (!quitAsked) {
        const std::string line = driver->poll();
        if (!line.empty()) report(line);
        if (window && !window->idle()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(window ? 15 : 50));
    }

    // Save what the window shows before it goes; the driver's connections before it stops.
    if (window) window->storeSettings(settings);
    const auto connections = driver->outputConnections();
    // The previous connections are kept when the driver reports none, for example when they are
    // not known.
    if (!connections.empty()) settings.outputConnections = connections;
    // The window was built with references to the driver and the runner, so it goes before the
    // driver stops.
    window.reset();
    driver->stop();
    // Read after stop, so no further xruns can add to the count.
    std::uint64_t xruns = driver->xrunCount();
    if (options.fresh) {
        report("started with --fresh: the saved session is left as it was");
    } else {
        const std::uint8_t* data = nullptr;
        const std::int32_t size = instrument->getState(&data, StateScope::Bank);
        // A size of zero or less gives an empty bank.
        const std::vector<std::uint8_t> bank(data, data + (size > 0 ? size : 0));
        if (!store.save(bank, instrument->getProgram(), settings)) report(store.problem());
    }
    report("quit after " + std::to_string(xruns) + (xruns == 1 ? " xrun" : " xruns"));
    // Runs after the driver has stopped, so no process call overlaps it.
    instrument->deactivate();
    return 0;
}
