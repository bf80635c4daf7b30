// A variable of the environment as the program's settings read it: its value, or none when it
// was unset. Layers that must know a variable's value (the face cache records those that change
// fontconfig's answers) are handed these; only the settings read the environment.
#pragma once

#include <optional>
#include <string>

namespace pm {

struct EnvValue {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const EnvValue&) const = default;
};

}  // namespace pm
