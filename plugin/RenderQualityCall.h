// plugin/RenderQualityCall.h: the render-quality call, which the VST 2 adapter answers; tools
// and tests that send it include it from here.
#pragma once

#include "frame/vst/RenderQualityCall.h"
