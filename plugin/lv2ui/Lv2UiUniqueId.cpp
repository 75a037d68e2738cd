// plugin/lv2ui/Lv2UiUniqueId.cpp: the identifier of the editor's plug-in object. No VST 2 host
// ever sees that object; it carries the first build variant's identifier.
#include "frame/vst/VstAbi.h"
#include "plugin/SynthPlugin.h"

extern const std::int32_t kPluginUniqueId = vst::fourCc('1', '7', '6', 'x');
