// tools/render/PresetFiles.h: moves a hosted plug-in's state to and from .fxp/.fxb files.
#pragma once

#include "host/PluginHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace presetfiles {

// Loads a program or bank file (decided by its content) into the plug-in; throws RenderError
// for unreadable or damaged files, files made for another plug-in, and chunk files for
// plug-ins without chunks.
void load(PluginHost& host, const std::string& path);
// Saves the current program (bank false) or all programs; throws RenderError. The file appears
// complete or not at all.
void save(PluginHost& host, const std::string& path, bool bank);
// Writes bytes through a temporary file and a rename; throws RenderError.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace presetfiles
