// base/TextSource.h: a display text that readouts listen to.
#pragma once

#include <string>

#include "base/Notifier.h"

class TextSource : public Notifier {
public:
    // Texts are derived from a value elsewhere: setting one has no effect.
    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() const = 0;
};
