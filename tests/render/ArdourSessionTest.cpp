// tests/render/ArdourSessionTest.cpp: the README's Ardour steps, done for real by Ardour 7's
// headless Lua session tool: a MIDI track, Quorvelan inserted on it as a plug-in from the Linux
// VST folder, strict I/O turned off (or, for the LV2 build, made the track's instrument from
// ~/.lv2), notes written into a region, the session exported to WAV, and the pitch of every
// note measured in the export. Ardour 7.3's export is unreliable on its own (it can crash at
// teardown, rarely corrupt samples), so a failed run is retried a few times before the
// plug-in is judged. Skipped where ardour7-lua is missing.
#include "RenderTestSupport.h"
#include "tests/ToolSkip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#ifdef QV_QUORVELAN_PLUGIN

namespace {

namespace fs = std::filesystem;
using namespace rendertest;

constexpr int kAttempts = 3;

struct Note {
    int number;
    double start;  // seconds; Ardour's default tempo is 120 BPM, so a beat is 0.5 s
};
// Half a second each, on beats 0, 2 and 4.
const Note kNotes[] = {{57, 0.0}, {64, 1.0}, {69, 2.0}};
constexpr double kNoteSeconds = 0.5;
constexpr double kSessionSeconds = 3.0;

fs::path onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && fs::exists(fs::path(dir) / program)) return fs::path(dir) / program;
    }
    return {};
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command and returns its exit status and everything it printed.
int runCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) output += line;
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The session around one track: the engine set up (plus setup, run before the session is
// made), the session created, track set up by trackSetup (which defines the local track),
// notes written into a region and the session exported.
std::string sessionScript(const std::string& setup, const fs::path& session, const std::string& trackSetup,
                          const fs::path& exportDir) {
    std::ostringstream notes;
    for (const Note& n : kNotes) {
        notes << "cmd:add(ARDOUR.LuaAPI.new_noteptr(0, Temporal.Beats(" << static_cast<int>(n.start * 2.0)
              << ", 0), Temporal.Beats(1, 0), " << n.number << ", 100))\n";
    }
    return "io.stdout:setvbuf('no')\n"
           "local RATE = 44100\n"
           "AudioEngine:set_backend('None (Dummy)', '', '')\n"
           "AudioEngine:set_sample_rate(RATE)\n"
           "AudioEngine:set_buffer_size(1024)\n" +
           setup + "create_session('" + session.string() + "', 'quorvelan', RATE)\n" + trackSetup +
           "local length = math.floor(" + std::to_string(kSessionSeconds) +
           " * RATE)\n"
           "local progress = ARDOUR.InterThreadInfo()\n"
           "local region = track:bounce_range(0, length, progress, ARDOUR.LuaAPI.nil_proc(), false, 'notes')\n"
           "track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)\n"
           "local model = region:to_midiregion():model()\n"
           "local cmd = model:new_note_diff_command('add')\n" +
           notes.str() +
           "model:apply_command(Session, cmd)\n"
           "print('notes: ' .. ARDOUR.LuaAPI.note_list(model):size())\n"
           "local export = Session:simple_export()\n"
           "export:set_name('export')\n"
           "export:set_folder('" +
           exportDir.string() +
           "')\n"
           "export:set_range(0, length)\n"
           "print('exported: ' .. tostring(export:check_outputs() and export:run_export()))\n"
           // 7.3's teardown after an export can abort: the file is complete, so leave at once,
           // but with the engine stopped: its process thread would otherwise go on running the
           // plug-ins while the exit tears down what they use (lilv's world, the tempo map).
           "AudioEngine:stop(false)\n"
           "os.exit(0, false)\n";
}

// The VST 2 build inserted on a MIDI track as a plug-in.
std::string luaScript(const fs::path& pluginDir, const fs::path& plugin, const fs::path& session,
                      const fs::path& exportDir) {
    // Shared pointers handed to Ardour must not be nil (7.3 crashes): empty ones stand in.
    return sessionScript(
        "ARDOUR.config():set_plugin_path_lxvst('" + pluginDir.string() + "')\n", session,
        "for p in ARDOUR.LuaAPI.list_plugins():iter() do\n"
        "  if p.path == '" +
            plugin.string() +
            "' then print('listed: ' .. p.name .. ', category ' .. p.category) end\n"
            "end\n"
            // A new track as the dialog makes it: strict I/O, Ardour's default.
            "local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType('midi'), 1),\n"
            "  ARDOUR.ChanCount(ARDOUR.DataType('audio'), 2), ARDOUR.config():get_strict_io(), ARDOUR.PluginInfo(),\n"
            "  ARDOUR.PresetRecord(), nil, 1,\n"
            "  'Synth', ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)\n"
            "local track = tracks:front()\n"
            "local plugin = ARDOUR.LuaAPI.new_plugin(Session, 'Quorvelan', ARDOUR.PluginType.LXVST, '')\n"
            "if plugin:isnil() then print('no plug-in') os.exit(3, false) end\n"
            "track:add_processor_by_index(plugin, 0, nil, true)\n"
            "print('instrument: ' .. (track:the_instrument():isnil() and 'none' or "
            "track:the_instrument():display_name()))\n"
            "print('plug-in: ' .. track:nth_plugin(0):display_name())\n"
            "local insert = track:nth_plugin(0):to_insert()\n"
            "print('strict I/O: ' .. tostring(track:strict_io()) .. ', audio outputs ' .. "
            "insert:output_streams():n_audio())\n"
            // With strict I/O a MIDI track gives the plug-in no audio outputs; the README says to turn it off.
            "track:set_strict_io(false)\n"
            "print('flexible I/O: audio outputs ' .. insert:output_streams():n_audio())\n",
        exportDir);
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count && i < x.size(); ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(count));
}

// The fundamental by normalized autocorrelation: the first strong peak between 50 and 1000 Hz,
// refined by a parabola through its neighbours.
double pitchHz(const std::vector<float>& x, std::size_t from, std::size_t count, int rate) {
    const int shortest = rate / 1000, longest = rate / 50;
    if (from + count + static_cast<std::size_t>(longest) > x.size()) return 0.0;
    std::vector<double> r(static_cast<std::size_t>(longest + 2), 0.0);
    double best = 0.0;
    for (int lag = shortest - 1; lag <= longest + 1; ++lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = from; i < from + count; ++i) {
            const double a = x[i], b = x[i + static_cast<std::size_t>(lag)];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        r[static_cast<std::size_t>(lag)] = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
        if (lag >= shortest && lag <= longest) best = std::max(best, r[static_cast<std::size_t>(lag)]);
    }
    for (int lag = shortest; lag <= longest; ++lag) {
        const double a = r[static_cast<std::size_t>(lag - 1)], b = r[static_cast<std::size_t>(lag)],
                     c = r[static_cast<std::size_t>(lag + 1)];
        if (b >= 0.9 * best && b >= a && b >= c) {
            const double shift = (a - 2.0 * b + c) != 0.0 ? 0.5 * (a - c) / (a - 2.0 * b + c) : 0.0;
            return rate / (lag + shift);
        }
    }
    return 0.0;
}

// Checks one export; returns "" when every note sounds at its pitch and stops, else what was wrong.
std::string judgeExport(const fs::path& wav) {
    int rate = 0;
    const auto audio = readAudio(wav.string(), &rate);
    if (audio.empty() || rate <= 0) return "no readable export at " + wav.string();
    std::ostringstream problems;
    const auto& left = audio[0];
    if (left.size() < static_cast<std::size_t>(kSessionSeconds * rate * 0.95))
        problems << "the export holds " << left.size() << " frames; ";
    for (const Note& n : kNotes) {
        const auto at = [&](double seconds) { return static_cast<std::size_t>(seconds * rate); };
        const double expected = 440.0 * std::pow(2.0, (n.number - 69) / 12.0);
        const double found = pitchHz(left, at(n.start + 0.1), at(0.25), rate);
        const double cents = found > 0.0 ? 1200.0 * std::log2(found / expected) : 9999.0;
        const double level = 20.0 * std::log10(rms(left, at(n.start + 0.1), at(0.25)) + 1e-12);
        const double after = 20.0 * std::log10(rms(left, at(n.start + kNoteSeconds + 0.3), at(0.15)) + 1e-12);
        if (level < -40.0 || std::fabs(cents) > 25.0 || after > level - 30.0) {
            problems << "note " << n.number << ": " << found << " Hz (" << cents << " cents off " << expected
                     << " Hz), level " << level << " dBFS, " << after << " dBFS after its end; ";
        }
    }
    return problems.str();
}

std::string scratchEnvironment(const fs::path& home) {
    return "HOME=" + quoted(home.string()) + " XDG_CACHE_HOME=" + quoted((home / ".cache").string()) +
           " XDG_CONFIG_HOME=" + quoted((home / ".config").string()) +
           " XDG_DATA_HOME=" + quoted((home / ".local/share").string()) + " ";
}

// Runs the session script made for each attempt until an export sounds right, at most
// kAttempts times. check sees every run's output (what Ardour makes of the plug-in does not
// depend on a lucky run) and answers false to give up. Returns "" on success, else what failed.
template <typename MakeScript, typename Check>
std::string exportUntilItSounds(const std::string& env, const fs::path& lua, const fs::path& scratch,
                                MakeScript makeScript, Check check) {
    const fs::path script = scratch / "session.lua";
    std::string failures, output;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const fs::path session = scratch / ("session" + std::to_string(attempt));
        const fs::path exportDir = scratch / ("export" + std::to_string(attempt));
        fs::create_directories(exportDir);
        std::ofstream(script) << makeScript(session, exportDir);
        const int status =
            runCommand(env + "timeout 180 " + quoted(lua.string()) + " " + quoted(script.string()), output);
        if (!check(output))
            return "attempt " + std::to_string(attempt) + ": Ardour did not take the plug-in\n" + output;
        const std::string problems = status == 0 && output.find("exported: true") != std::string::npos
                                         ? judgeExport(exportDir / "export.wav")
                                         : "ardour7-lua ended with status " + std::to_string(status);
        if (problems.empty()) {
            if (attempt > 1) std::printf("Ardour needed %d runs:\n%s", attempt, failures.c_str());
            return "";
        }
        failures += "attempt " + std::to_string(attempt) + ": " + problems + "\n" + output + "\n";
    }
    return failures;
}

TEST(ArdourSession, PlaysNotesThroughThePluginOnAMidiTrack) {
    const fs::path lua = onPath("ardour7-lua");
    const fs::path scanner = "/usr/lib/ardour7/ardour-vst-scanner";
    if (lua.empty() || !fs::exists(scanner))
        QV_SKIP_WITHOUT_TOOL(
            "Ardour 7 (ardour7-lua, Debian package ardour) is not installed: the Ardour session test is skipped");
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build's library cannot load into an uninstrumented host";
#endif
    const fs::path scratch = scratchDir();
    const fs::path home = scratch / ".home";
    // Where the README tells users to put it.
    const fs::path pluginDir = home / ".lxvst";
    const fs::path plugin = pluginDir / "Quorvelan.so";
    fs::create_directories(pluginDir);
    fs::copy_file(QV_QUORVELAN_PLUGIN, plugin, fs::copy_options::overwrite_existing);
    // Ardour trusts its scan cache only when it is newer than the library in whole seconds.
    fs::last_write_time(plugin, fs::last_write_time(plugin) - std::chrono::seconds(5));
    const std::string env = scratchEnvironment(home);
    std::string output;
    runCommand(env + "LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 120 " + quoted(scanner.string()) + " -f " +
                   quoted(plugin.string()),
               output);
    ASSERT_NE(output.find("Found Plugin"), std::string::npos) << output;

    const auto script = [&](const fs::path& session, const fs::path& exportDir) {
        return luaScript(pluginDir, plugin, session, exportDir);
    };
    const auto check = [](const std::string& out) {
        EXPECT_NE(out.find("notes: 3"), std::string::npos) << out;
        // Filed as an effect: the synth flag is clear and there are two audio inputs. On a MIDI
        // track with strict I/O (a new track's default) it is silent: no audio outputs.
        EXPECT_NE(out.find("instrument: none"), std::string::npos) << out;
        EXPECT_NE(out.find("strict I/O: true, audio outputs 0"), std::string::npos) << out;
        EXPECT_NE(out.find("flexible I/O: audio outputs 2"), std::string::npos) << out;
        return out.find("listed: Quorvelan") != std::string::npos &&
               out.find("plug-in: Quorvelan") != std::string::npos;
    };
    const std::string failures = exportUntilItSounds(env, lua, scratch, script, check);
    EXPECT_EQ(failures, "");
}

#ifdef QV_LV2_BUNDLE_DIR
// The LV2 build from ~/.lv2, where the README puts it: Ardour lists it as an instrument, makes
// it a new MIDI track's instrument with the track's default (strict) I/O, and it plays.
TEST(ArdourSession, PlaysTheLv2BuildAsAMidiTracksInstrument) {
    const fs::path lua = onPath("ardour7-lua");
    if (lua.empty()) QV_SKIP_WITHOUT_TOOL("Ardour 7 (ardour7-lua, Debian package ardour) is not installed");
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build's library cannot load into an uninstrumented host";
#endif
    const fs::path scratch = scratchDir();
    const fs::path home = scratch / ".home";
    const fs::path bundle = home / ".lv2" / "Quorvelan.lv2";
    fs::create_directories(bundle.parent_path());
    fs::copy(QV_LV2_BUNDLE_DIR, bundle, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const auto script = [&](const fs::path& session, const fs::path& exportDir) {
        return sessionScript(
            "", session,
            "local info = nil\n"
            "for p in ARDOUR.LuaAPI.list_plugins():iter() do\n"
            "  if p.unique_id == 'urn:quorvelan:synth' then\n"
            "    info = p\n"
            "    print('listed: ' .. p.name .. ', instrument ' .. tostring(p:is_instrument()))\n"
            "  end\n"
            "end\n"
            "if not info then print('not listed') os.exit(3, false) end\n"
            // No preset (nil): an empty record makes Ardour look one up without a URI.
            "local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType('midi'), 1),\n"
            "  ARDOUR.ChanCount(ARDOUR.DataType('audio'), 2), ARDOUR.config():get_strict_io(), info,\n"
            "  nil, nil, 1, 'Synth', ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)\n"
            "local track = tracks:front()\n"
            "if track:the_instrument():isnil() then print('instrument: none') os.exit(3, false) end\n"
            "print('instrument: ' .. track:the_instrument():display_name())\n"
            "local insert = track:the_instrument():to_insert()\n"
            "print('strict I/O: ' .. tostring(track:strict_io()) .. ', audio outputs ' .. "
            "insert:output_streams():n_audio())\n",
            exportDir);
    };
    const auto check = [](const std::string& out) {
        EXPECT_NE(out.find("notes: 3"), std::string::npos) << out;
        EXPECT_NE(out.find("strict I/O: true, audio outputs 2"), std::string::npos) << out;
        return out.find("listed: Quorvelan, instrument true") != std::string::npos &&
               out.find("instrument: Quorvelan") != std::string::npos;
    };
    EXPECT_EQ(exportUntilItSounds(scratchEnvironment(home), lua, scratch, script, check), "");
}
#endif  // QV_LV2_BUNDLE_DIR

}  // namespace

#endif  // QV_QUORVELAN_PLUGIN
