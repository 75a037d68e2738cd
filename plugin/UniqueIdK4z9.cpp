// plugin/UniqueIdK4z9.cpp: identifier of the second build variant.
#include "frame/vst/VstAbi.h"
#include "plugin/SynthPlugin.h"

extern const std::int32_t kPluginUniqueId = vst::fourCc('k', '4', 'z', '9');
