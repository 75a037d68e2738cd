// frame/InstrumentInfo.h: who the instrument is, for every format's descriptor. Constant for
// the life of the instrument; the texts are static.
#pragma once

#include <cstdint>

struct InstrumentInfo {
    const char* name = "";  // effect and product name
    const char* vendor = "";
    const char* version = "";        // dotted text, for formats that describe themselves in text
    std::int32_t vendorVersion = 0;  // the same as a number (1000 for 1.0.0)
    std::int32_t uniqueId = 0;       // four characters, most significant first, per build variant
    const char* identifier = "";     // reverse-domain form, one per instrument
    const char* url = "";
    std::int32_t inputChannels = 2;  // the optional external input
    std::int32_t outputChannels = 2;
};
