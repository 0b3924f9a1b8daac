#ifndef ASHVALE_MATCH_TESTS_AUTOPLAYOUTPUT_H
#define ASHVALE_MATCH_TESTS_AUTOPLAYOUTPUT_H

#include <cstdio>
#include <string>
#include <vector>

namespace ashvale {
namespace test {

// The lines an autoplay run printed into `file`, without their line ends.
inline std::vector<std::string> linesOf(FILE* file)
{
    std::vector<std::string> lines;
    std::rewind(file);
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), file) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace test
} // namespace ashvale

#endif
