// frame/vst/AEffEditor.h: the editor interface our VST 2 layer routes the editor opcodes to.
#pragma once

#include "base/EditorPort.h"
#include "frame/vst/VstAbi.h"

// The layer's name for the editor port. The editor itself (gui/EditorBinding) implements
// EditorPort from base/, so the toolkit needs nothing from the frame.
using AEffEditor = EditorPort;
