// frame/vst/RenderQualityCall.h: our vendor-specific dispatcher call that chooses the
// resampling path. effVendorSpecific with index kRenderQualityCall and value kQualityLive or
// kQualityHigh switches, but only while the plug-in is suspended: it answers 1 when taken, 0
// when refused. Value kQualityAsk answers the path in use. Hosts that never send it get live.
#pragma once

#include <cstdint>

#include "frame/vst/VstAbi.h"

constexpr std::int32_t kRenderQualityCall = vst::fourCc('Q', 'v', 'r', 'q');
constexpr vst::intptr kQualityAsk = 0;
constexpr vst::intptr kQualityLive = 1;
constexpr vst::intptr kQualityHigh = 2;
