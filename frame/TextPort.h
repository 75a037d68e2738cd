// frame/TextPort.h: a parameter's display text as the editor's TextSource.
#pragma once

#include "base/TextSource.h"

class ParameterBinding;

class TextPort : public TextSource {
public:
    explicit TextPort(ParameterBinding& binding) : binding(binding) {}
    void setText(const std::string&) override {}  // texts follow the value
    std::string getText() const override;

private:
    ParameterBinding& binding;
};
