// tools/lv2gen/Lv2Generator.cpp: writes the LV2 bundle's description files from the parameter
// table and the factory bank, so that neither can drift from the plug-in.
//
// Usage: qv_lv2gen factory-bank.fxb bundle-dir [--ui]
// Writes manifest.ttl, quorvelan.ttl and presets.ttl into bundle-dir. --ui also declares the
// plug-in's X11 user interface (quorvelan_ui.so, described by quorvelan_ui.ttl).
// Port defaults are the values of factory program 0, the program a new instance starts with,
// so that a host showing the defaults shows what the plug-in plays.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/ProjectVersion.h"
#include "frame/ParameterSet.h"
#include "frame/SynthParameterSet.h"
#include "frame/lv2/Lv2PortMap.h"
#include "plugin/FxFormat.h"

namespace {

// Reads a factory bank file, decodes each program's chunk into plain parameter values matched by
// name hash and tag, and writes three Turtle documents for an LV2 bundle. main runs readBank first
// and stops if it fails; the first program then supplies port defaults in writeDescription.
// writeManifest and writePresets give program i the URI from presetUri(i) and the label from
// presetLabel, so both files name the same preset resources. Control ports run from
// Lv2PortMap::kFirstControl up to the map's port count, each tied to a parameter by
// parameterForPort, so the description and the presets list the same ports in the same order.
const char* const kPluginUri = "urn:quorvelan:synth";
const char* const kUiUri = "urn:quorvelan:synth#ui";
const char* const kName = "Quorvelan";
const char* const kMaintainer = kVendorName;
const std::string kLicense = std::string("http://spdx.org/licenses/") + kLicenceSpdx;
// Bytes of the bank chunk's own header before the first entry; the program count sits at offset 12
// inside it.
constexpr std::size_t kBankHeaderBytes = 20;
// Each entry opens with this header: a 4-byte entry length, then a name field of up to 28 bytes;
// the program blob follows it.
constexpr std::size_t kEntryHeaderBytes = 32;

// Units for parameters whose plain values carry one.
struct UnitRow {
    const char* prefix;
    const char* unit;
};
// Matched by name prefix in table order, first match wins: "Mix1" gets units:pc, while a name
// matching no prefix gets no units:unit line at all.
const UnitRow kUnits[] = {
    {"Tune", "units:semitone12TET"}, {"Fine", "units:cent"}, {"Mix", "units:pc"},
    {"VCAAmount", "units:pc"},       {"PW", "units:pc"},
};

// values is indexed like the ParameterSet; name may be empty, in which case presetLabel makes one
// up.
struct Program {
    std::string name;
    std::vector<float> values;  // plain value per parameter, as the blob stores it
};

// Little-endian whatever the host's byte order: bytes 0x10 0x02 0x00 0x00 give 0x0210, which is
// 528.
std::int32_t readInt32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// The plain values of one program blob; false, with a message, when a parameter is missing.
bool readBlob(const ParameterSet& set, const std::uint8_t* blob, std::size_t size, Program& program,
              std::string& error) {
    // Parameters never given a value keep 0.0; seen lets the check at the end tell them from
    // parameters whose stored value is 0.
    std::vector<bool> seen(static_cast<std::size_t>(set.count()), false);
    program.values.assign(seen.size(), 0.0f);
    // Records follow: a 4-byte type, a 4-byte length, then the payload.
    std::size_t pos = 8;  // tag and version
    while (pos + 4 <= size) {
        const std::int32_t type = readInt32(blob + pos);
        pos += 4;
        // Type 0, a truncated header, a negative length or a payload running past the end all end
        // the scan quietly; only a missing parameter afterwards counts as an error.
        if (type == 0 || pos + 4 > size) break;
        const std::int32_t length = readInt32(blob + pos);
        pos += 4;
        if (length < 0 || pos + static_cast<std::size_t>(length) > size) break;
        // A type-2 payload is a run of 12-byte entries (hash, tag, value); a tail shorter than 12
        // bytes is ignored, and records of other types are skipped by their length.
        if (type == 2) {
            for (std::size_t e = pos; e + 12 <= pos + static_cast<std::size_t>(length); e += 12) {
                const auto hash = static_cast<std::uint32_t>(readInt32(blob + e));
                const auto tag = static_cast<std::uint32_t>(readInt32(blob + e + 4));
                // Every parameter is compared, so if the blob holds the same hash and tag twice
                // the later entry wins.
                for (int i = 0; i < set.count(); ++i) {
                    if (set.nameHash(i) != hash || set.nameTag(i) != tag) continue;
                    const std::int32_t raw = readInt32(blob + e + 8);
                    float value;
                    // Stepped parameters are stored as whole numbers; the others keep a float's
                    // bit pattern, copied with memcpy instead of a pointer cast.
                    if (set.parameter(i).isStepped()) {
                        value = static_cast<float>(raw);
                    } else {
                        std::memcpy(&value, &raw, sizeof value);
                    }
                    program.values[static_cast<std::size_t>(i)] = value;
                    seen[static_cast<std::size_t>(i)] = true;
                }
            }
        }
        pos += static_cast<std::size_t>(length);
    }
    for (int i = 0; i < set.count(); ++i) {
        // Placeholder parameters may be absent from a blob and then keep 0.0.
        if (!seen[static_cast<std::size_t>(i)] && !Lv2PortMap::isPlaceholder(set.parameter(i).getName())) {
            error = "no value for " + set.parameter(i).getName();
            return false;
        }
    }
    return true;
}

bool readBank(const char* path, const ParameterSet& set, std::vector<Program>& programs) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read at once; a file that cannot be opened yields an empty vector and
    // fails the size check below.
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file must reach past the bank chunk offset plus the bank header and begin with the
    // 4-byte file magic.
    if (file.size() < FxFormat::kBankChunkOffset + kBankHeaderBytes ||
        std::memcmp(file.data(), FxFormat::kFileMagic, 4) != 0) {
        std::cerr << path << ": not a bank file\n";
        return false;
    }
    const std::uint8_t* bank = file.data() + FxFormat::kBankChunkOffset;
    const std::size_t size = file.size() - FxFormat::kBankChunkOffset;
    // A count of zero or less reads nothing and is then rejected as "no programs".
    const std::int32_t count = readInt32(bank + 12);
    std::size_t pos = kBankHeaderBytes;
    for (std::int32_t i = 0; i < count; ++i) {
        // A truncated entry ends the loop without an error, keeping the programs already read.
        if (pos + kEntryHeaderBytes > size) break;
        const std::int32_t entry = readInt32(bank + pos);
        // The entry length must cover at least its own header and stay inside the file, or reading
        // stops here.
        if (entry < static_cast<std::int32_t>(kEntryHeaderBytes) || pos + static_cast<std::size_t>(entry) > size) break;
        Program program;
        const char* name = reinterpret_cast<const char*>(bank + pos + 4);
        // The name field need not end with a NUL, so strnlen caps it at 28 bytes.
        program.name.assign(name, strnlen(name, kEntryHeaderBytes - 4));
        std::string error;
        // One program missing a parameter fails the whole bank, naming the program's index in the
        // message.
        if (!readBlob(set, bank + pos + kEntryHeaderBytes, static_cast<std::size_t>(entry) - kEntryHeaderBytes, program,
                      error)) {
            std::cerr << path << ": program " << i << ": " << error << "\n";
            return false;
        }
        programs.push_back(program);
        pos += static_cast<std::size_t>(entry);
    }
    // main relies on at least one program, since it passes programs.front() as the source of
    // defaults.
    if (programs.empty()) {
        std::cerr << path << ": no programs\n";
        return false;
    }
    return true;
}

// A Turtle number that reads back as exactly this float.
std::string number(float v) {
    char text[32];
    // Nine significant digits are enough for any float to read back unchanged.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    std::string s = text;
    // Turtle reads a bare integer as xsd:integer, so "1" becomes "1.0"; "0.5" and "1e+10" already
    // read as decimals or doubles, and "inf" or "nan" are left as they are.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        // Only the double quote and the backslash are escaped, e.g. Big "Pad" becomes "Big
        // \"Pad\"".
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

std::string presetUri(std::size_t index) {
    char text[64];
    // The index is zero-padded to three digits, so program 7 gets the fragment preset-007; from
    // 1000 on the number just grows wider.
    std::snprintf(text, sizeof text, "%s#preset-%03u", kPluginUri, static_cast<unsigned>(index));
    return text;
}

std::string presetLabel(const Program& p, std::size_t index) {
    // An unnamed program is labelled by its index, e.g. "Program 3".
    return p.name.empty() ? "Program " + std::to_string(index) : p.name;
}

const char* unitFor(const std::string& name) {
    for (const UnitRow& row : kUnits) {
        // rfind with a start position of 0 only matches at the front, making this a starts-with
        // test.
        if (name.rfind(row.prefix, 0) == 0) return row.unit;
    }
    return nullptr;
}

// The release number: the major version is part of the plug-in's identity, so LV2 carries only
// the minor and micro numbers.
void writeVersion(std::ostream& out) {
    out << "    lv2:minorVersion " << kVersionMinor << " ;\n    lv2:microVersion " << kVersionPatch << " ;\n";
}

void writeManifest(std::ostream& out, const std::vector<Program>& programs, bool ui) {
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n";
    // The version sits in the manifest too: hosts that find two copies of the bundle load the
    // newer one by what the manifest says, before reading any description.
    out << "<" << kPluginUri << ">\n    a lv2:Plugin , lv2:InstrumentPlugin ;\n"
        << "    lv2:binary <quorvelan.so> ;\n";
    writeVersion(out);
    out << "    rdfs:seeAlso <quorvelan.ttl> .\n\n";
    if (ui) {
        out << "<" << kUiUri << ">\n    a ui:X11UI ;\n    ui:binary <quorvelan_ui.so> ;\n"
            << "    rdfs:seeAlso <quorvelan_ui.ttl> .\n\n";
    }
    // These preset entries use the same URIs and labels as presets.ttl, which holds their port
    // values.
    for (std::size_t i = 0; i < programs.size(); ++i) {
        out << "<" << presetUri(i) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri << "> ;\n"
            << "    rdfs:label " << quoted(presetLabel(programs[i], i)) << " ;\n"
            << "    rdfs:seeAlso <presets.ttl> .\n\n";
    }
}

void writeFixedPorts(std::ostream& out) {
    // The last port is left without a terminator: writeControlPort continues the list with " , ["
    // and writeDescription closes the subject with " .".
    out << "    lv2:port [\n"
           "        a lv2:InputPort , atom:AtomPort ;\n"
           "        atom:bufferType atom:Sequence ;\n"
           "        atom:supports midi:MidiEvent ;\n"
           "        lv2:designation lv2:control ;\n"
           "        lv2:index "
        << Lv2PortMap::kEventsIn
        << " ;\n"
           "        lv2:symbol \"events_in\" ;\n"
           "        lv2:name \"MIDI In\"\n"
           "    ] , [\n"
           "        a lv2:OutputPort , lv2:AudioPort ;\n"
           "        lv2:index "
        << Lv2PortMap::kOutLeft
        << " ;\n"
           "        lv2:symbol \"out_left\" ;\n"
           "        lv2:name \"Left Out\"\n"
           "    ] , [\n"
           "        a lv2:OutputPort , lv2:AudioPort ;\n"
           "        lv2:index "
        << Lv2PortMap::kOutRight
        << " ;\n"
           "        lv2:symbol \"out_right\" ;\n"
           "        lv2:name \"Right Out\"\n"
           "    ] , [\n"
           "        a lv2:InputPort , lv2:AudioPort ;\n"
           "        lv2:index "
        << Lv2PortMap::kInLeft
        << " ;\n"
           "        lv2:symbol \"in_left\" ;\n"
           "        lv2:name \"Left In\" ;\n"
           "        lv2:portProperty lv2:connectionOptional\n"
           "    ] , [\n"
           "        a lv2:InputPort , lv2:AudioPort ;\n"
           "        lv2:index "
        << Lv2PortMap::kInRight
        << " ;\n"
           "        lv2:symbol \"in_right\" ;\n"
           "        lv2:name \"Right In\" ;\n"
           "        lv2:portProperty lv2:connectionOptional\n"
           "    ] , [\n"
           "        a lv2:OutputPort , lv2:ControlPort ;\n"
           "        lv2:index "
        << Lv2PortMap::kLatency
        << " ;\n"
           "        lv2:symbol \"latency\" ;\n"
           "        lv2:name \"Latency\" ;\n"
           "        lv2:designation lv2:latency ;\n"
           "        lv2:portProperty lv2:reportsLatency , lv2:integer ;\n"
           "        units:unit units:frame ;\n"
           "        lv2:minimum 0 ;\n"
           "        lv2:maximum 8192\n"
           "    ]";
}

void writeControlPort(std::ostream& out, const ParameterSet& set, const Lv2PortMap& map, std::uint32_t port,
                      float defaultValue) {
    // The port's parameter index is needed both to fetch the Parameter and to format step texts
    // through the set.
    const int index = map.parameterForPort(port);
    const Parameter& p = set.parameter(index);
    out << " , [\n        a lv2:InputPort , lv2:ControlPort ;\n"
        << "        lv2:index " << port << " ;\n"
        << "        lv2:symbol " << quoted(Lv2PortMap::symbolFor(p.getName())) << " ;\n"
        << "        lv2:name " << quoted(p.getName()) << " ;\n"
        << "        lv2:default " << number(defaultValue) << " ;\n"
        << "        lv2:minimum " << number(p.getMinimum()) << " ;\n"
        << "        lv2:maximum " << number(p.getMaximum());
    if (const char* unit = unitFor(p.getName())) out << " ;\n        units:unit " << unit;
    if (p.isStepped()) {
        // Steps shown as a text (a waveform, a mode) become an enumeration of those texts;
        // steps shown as their number stay a plain integer range.
        const int first = static_cast<int>(p.getMinimum()), last = static_cast<int>(p.getMaximum());
        std::vector<std::string> texts;
        bool named = false;
        // Each step is formatted at its normalized position, e.g. minimum 0 and maximum 3 put v =
        // 2 at 2/3; named becomes true as soon as any step's text differs from its decimal number.
        for (int v = first; v <= last; ++v) {
            char text[64];
            set.formatValue(index, static_cast<float>(v - first) / static_cast<float>(last - first), text, sizeof text);
            texts.emplace_back(text);
            if (texts.back() != std::to_string(v)) named = true;
        }
        out << " ;\n        lv2:portProperty lv2:integer";
        if (named) {
            out << " , lv2:enumeration";
            // Each scale point pairs the formatted text with the plain integer value, e.g. a step
            // shown as "Saw" at 1 gets label "Saw" and rdf:value 1.
            for (int v = first; v <= last; ++v) {
                out << " ;\n        lv2:scalePoint [ rdfs:label " << quoted(texts[static_cast<std::size_t>(v - first)])
                    << " ; rdf:value " << v << " ]";
            }
        }
    }
    out << "\n    ]";
}

void writeDescription(std::ostream& out, const ParameterSet& set, const Program& initial, bool ui) {
    // Built from the same set as in writePresets, so both files map ports to the same parameters.
    const Lv2PortMap map(set);
    out << "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
           "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
           "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
           "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
           "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
           "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
           "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
           "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
           "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
           "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";
    out << "<" << kPluginUri << ">\n"
        << "    a lv2:Plugin , lv2:InstrumentPlugin , doap:Project ;\n"
        << "    doap:name " << quoted(kName) << " ;\n"
        << "    doap:license <" << kLicense << "> ;\n"
        << "    doap:maintainer [ foaf:name " << quoted(kMaintainer) << " ] ;\n";
    writeVersion(out);
    out << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature opts:options , bufsz:boundedBlockLength ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n";
    if (ui) out << "    ui:ui <" << kUiUri << "> ;\n";
    writeFixedPorts(out);
    // Defaults come from the initial program by parameter index, not by port number.
    for (std::uint32_t port = Lv2PortMap::kFirstControl; port < map.portCount(); ++port) {
        writeControlPort(out, set, map, port, initial.values[static_cast<std::size_t>(map.parameterForPort(port))]);
    }
    out << " .\n";
}

void writePresets(std::ostream& out, const ParameterSet& set, const std::vector<Program>& programs) {
    const Lv2PortMap map(set);
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";
    for (std::size_t i = 0; i < programs.size(); ++i) {
        out << "<" << presetUri(i) << ">\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri << "> ;\n"
            << "    rdfs:label " << quoted(presetLabel(programs[i], i)) << " ;\n    lv2:port";
        for (std::uint32_t port = Lv2PortMap::kFirstControl; port < map.portCount(); ++port) {
            const int index = map.parameterForPort(port);
            // The first port opens with " [" and the rest with " , [", giving a comma-separated
            // object list.
            out << (port == Lv2PortMap::kFirstControl ? " [\n" : " , [\n") << "        lv2:symbol "
                << quoted(Lv2PortMap::symbolFor(set.parameter(index).getName())) << " ;\n        pset:value "
                << number(programs[i].values[static_cast<std::size_t>(index)]) << "\n    ]";
        }
        out << " .\n\n";
    }
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A failed open or a failed write both leave the stream in a failed state, which is reported
    // and returned.
    if (!out) std::cerr << path << ": cannot write\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly two or three arguments are accepted, and a third one must be "--ui".
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--ui") != 0)) {
        std::cerr << "usage: qv_lv2gen factory-bank.fxb bundle-dir [--ui]\n";
        return 2;
    }
    const bool ui = argc == 4;
    // The parameter table supplies the name hashes, ranges, step texts and names used by every
    // writer.
    const SynthParameterSet set(nullptr);
    std::vector<Program> programs;
    if (!readBank(argv[1], set, programs)) return 1;
    const std::string dir = argv[2];
    std::ostringstream manifest, description, presets;
    writeManifest(manifest, programs, ui);
    writeDescription(description, set, programs.front(), ui);
    writePresets(presets, set, programs);
    // The && chain stops at the first file that cannot be written, leaving the later ones
    // untouched.
    const bool ok = writeFile(dir + "/manifest.ttl", manifest.str()) &&
                    writeFile(dir + "/quorvelan.ttl", description.str()) &&
                    writeFile(dir + "/presets.ttl", presets.str());
    return ok ? 0 : 1;
}
