// plugin/UniqueId176x.cpp: identifier of the first build variant.
#include "frame/vst/VstAbi.h"
#include "plugin/SynthPlugin.h"

extern const std::int32_t kPluginUniqueId = vst::fourCc('1', '7', '6', 'x');
