// Whether a shared library is mapped into this process, read from /proc/self/maps: the tests of
// libraries opened on first use check that nothing loaded them before that use.
#pragma once

#include <fstream>
#include <string>

inline bool mapped(const char *library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(library) != std::string::npos)
            return true;
    }
    return false;
}
