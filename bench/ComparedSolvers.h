// The earlier status solvers that the status requests' benchmark compares with this one, each
// built from its own commit under prefixed names (PreviousSolverNames.h) and listed here by a
// file of its own (ComparedSolverEntry.cpp) before main runs.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "KFile.h"

namespace comparedsolvers {

struct Entry {
    std::string label; // the commit the solver was taken from
    int rank = 0;      // its place in the build's list: the first is the previous solver
    GSList *(*ask)(KFile *, const char *) = nullptr;
    void (*limit)(unsigned long) = nullptr;
    long (*hits)(void) = nullptr;
};

inline std::vector<Entry> &entries()
{
    static std::vector<Entry> all;
    return all;
}

inline bool add(const Entry &entry)
{
    std::vector<Entry> &all = entries();
    all.push_back(entry);
    std::sort(all.begin(), all.end(),
              [](const Entry &a, const Entry &b) { return a.rank < b.rank; });
    return true;
}

} // namespace comparedsolvers
