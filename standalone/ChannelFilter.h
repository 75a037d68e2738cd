// standalone/ChannelFilter.h: which MIDI channel the program listens to: one of 1..16, or all
// of them (omni). System messages always pass.
#pragma once

#include "standalone/MidiMessage.h"

class ChannelFilter {
public:
    static constexpr int kOmni = 0;

    // channel: kOmni or 1..16; anything else means omni.
    explicit ChannelFilter(int channel = kOmni) { set(channel); }
    void set(int channel) { listening = (channel >= 1 && channel <= 16) ? channel : kOmni; }
    int get() const { return listening; }
    bool accepts(const MidiMessage& message) const {
        return !message.isChannelMessage() || listening == kOmni || message.channel() + 1 == listening;
    }

private:
    int listening = kOmni;
};
