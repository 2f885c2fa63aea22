#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testkit {

// The printed lines of a report as the serial printer sent it: the bytes between line ends,
// escape sequences and pictures left out, so that what is compared is what the paper shows as
// text.
inline std::vector<std::string> PrintedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1B' && i + 1 < bytes.size()) {
            const char command = bytes[i + 1];
            if (command == '*' && i + 4 < bytes.size()) {
                const size_t columns = static_cast<unsigned char>(bytes[i + 3]) +
                                       256u * static_cast<unsigned char>(bytes[i + 4]);
                i += 4 + columns;
            } else {
                // ESC and the command, and its one parameter byte but for double strike.
                i += command == 'G' || command == 'H' ? 1 : 2;
            }
        } else if (c == '\r' || c == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace testkit
