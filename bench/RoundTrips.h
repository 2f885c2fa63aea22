#pragma once

// What the remote-control benchmarks share: the percentiles of measured round trips, and a
// script run by the system's Python (which has PyVISA), for clients as the field writes them.

#include <stdio.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace bench {

struct Percentiles {
    double p50 = 0;
    double p99 = 0;
};

inline Percentiles Of(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

// What the script printed; empty when it could not be run.
inline std::string RunSystemPython(const std::string& script) {
    const std::string command = "/usr/bin/python3 -c \"$(cat <<'EOF'\n" + script + "EOF\n)\"";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string out;
    std::array<char, 256> buffer{};
    for (size_t n; (n = ::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        out.append(buffer.data(), n);
    }
    ::pclose(pipe);
    return out;
}

}  // namespace bench
