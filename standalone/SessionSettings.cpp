// standalone/SessionSettings.cpp: settings to text and back.
#include "standalone/SessionSettings.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "standalone/CommandLine.h"

namespace {

// Strips spaces, tabs and carriage returns at both ends, so a file with CRLF line ends reads the
// same; an all-blank string gives an empty one.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Accepts only a whole base-10 number in low..high; value is written only on success, so a bad
// line leaves the earlier or default value.
bool readInt(const std::string& text, int low, int high, int& value) {
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // Refuses empty text, overflow of long (errno set), trailing characters that leave end short
    // of the terminator, and values out of range; "0x10" stops at x and is refused.
    if (text.empty() || errno != 0 || *end != 0 || parsed < low || parsed > high) return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

// Each option that is present replaces its field and absent ones keep the saved value; the device
// is left to apply, which must first choose between ALSA device and JACK server.
void SessionSettings::applyExceptDevice(const StandaloneOptions& options) {
    if (options.driver) driver = *options.driver;
    if (options.sampleRate) sampleRate = *options.sampleRate;
    if (options.period) period = *options.period;
    if (options.midiPorts) midiPorts = *options.midiPorts;
    if (options.channel) channel = *options.channel;
    if (options.autoConnect) autoConnect = *options.autoConnect;
}

// Writes every field under the key fromText reads back, with one line per port in each list.
std::string SessionSettings::toText() const {
    std::ostringstream out;
    out << "# Quorvelan settings, written on quit\n";
    out << "driver = " << CommandLine::driverName(driver) << "\n";
    out << "alsa-device = " << alsaDevice << "\n";
    out << "jack-server = " << jackServer << "\n";
    out << "rate = " << sampleRate << "\n";
    out << "period = " << period << "\n";
    for (const std::string& port : midiPorts) out << "midi = " << port << "\n";
    // Channel 0 is written as omni and 1 to 16 as the number, the two forms fromText accepts.
    out << "channel = " << (channel == 0 ? std::string("omni") : std::to_string(channel)) << "\n";
    out << "connect = " << (autoConnect ? "yes" : "no") << "\n";
    for (const std::string& port : outputConnections) out << "output = " << port << "\n";
    out << "octave = " << octave << "\n";
    out << "velocity = " << velocity << "\n";
    return out.str();
}

// A repeated single-valued key overwrites, so its last line wins.
int SessionSettings::fromText(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int skipped = 0;
    bool midiSeen = false;
    while (std::getline(in, line)) {
        const std::string trimmed = trim(line);
        // Blank lines and comment lines are not counted as skipped.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const auto equals = trimmed.find('=');
        // A line without = counts as one skipped line.
        if (equals == std::string::npos) {
            ++skipped;
            continue;
        }
        // Split at the first =, so a value may itself contain one.
        const std::string key = trim(trimmed.substr(0, equals));
        const std::string value = trim(trimmed.substr(equals + 1));
        bool good = true;
        if (key == "driver") {
            if (value == "jack") driver = StandaloneOptions::Driver::Jack;
            else if (value == "alsa") driver = StandaloneOptions::Driver::Alsa;
            else if (value == "auto") driver = StandaloneOptions::Driver::Auto;
            else good = false;
        } else if (key == "alsa-device") {
            // An empty ALSA device is refused and the old one kept, while an empty JACK server is
            // accepted and means the default.
            if (value.empty()) good = false;
            else alsaDevice = value;
        } else if (key == "jack-server") {
            jackServer = value;
        } else if (key == "rate") {
            good = readInt(value, 8000, 384000, sampleRate);
        } else if (key == "period") {
            good = readInt(value, 16, 8192, period);
        } else if (key == "midi") {
            // The first midi line replaces the default list {"all"} instead of adding to it; an
            // empty value still clears it, so "midi =" alone leaves no ports.
            if (!midiSeen) midiPorts.clear();
            midiSeen = true;
            if (!value.empty()) midiPorts.push_back(value);
        } else if (key == "channel") {
            if (value == "omni") channel = 0;
            else good = readInt(value, 1, 16, channel);
        } else if (key == "connect") {
            if (value == "yes") autoConnect = true;
            else if (value == "no") autoConnect = false;
            else good = false;
        } else if (key == "output") {
            // Outputs are appended without clearing, so they add to whatever the object already
            // holds.
            if (!value.empty()) outputConnections.push_back(value);
        } else if (key == "octave") {
            // 0 to 8 matches the keyboard's octave limits.
            good = readInt(value, 0, 8, octave);
        } else if (key == "velocity") {
            good = readInt(value, 1, 127, velocity);
        }
        // Unknown keys come from another version: not counted as damage. Older versions wrote
        // "zoom" here; the panel now remembers its zoom itself, for the plug-ins and this alike.
        if (!good) ++skipped;
    }
    // Lines without = plus lines whose known key had a refused value.
    return skipped;
}
