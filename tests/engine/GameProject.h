// A project shaped like a large game's music, shared by the status solver's tests and benchmark:
// `elements` elements of which `rules` are rules over the tracks "T0".."T<n-1>", everything
// stopped. Four in ten rules are visible layer groups of 5 to 40 consecutive tracks (wrapping
// round) with a minimum of 0 or 1; then exclusions (at most one of 2 to 4 tracks), one-of groups
// (exactly one of 2 to 4), implications (a track implying 1 or 2 others) and groups of 2 to 4
// layer groups with a minimum of 0 or 1.
#ifndef GAME_PROJECT_H
#define GAME_PROJECT_H

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "KFile.h"

namespace gameproject {

inline std::string trackName(int i)
{
    return "T" + std::to_string(i);
}

// Adds the game's tracks and rules to `f`, an empty project.
inline void fill(KFile *f, int elements, int rules, std::mt19937 &rng)
{
    auto draw = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int tracks = std::max(2, elements - rules);
    for (int i = 0; i < tracks; ++i)
        addTrack(f, createTrack(0, nullptr, 44100), trackName(i).c_str());
    auto someTracks = [&](int count) {
        std::vector<std::string> out;
        while (static_cast<int>(out.size()) < count) {
            const std::string t = trackName(draw(tracks));
            if (std::find(out.begin(), out.end(), t) == out.end())
                out.push_back(t);
        }
        return out;
    };
    auto rule = [f](int kind, const std::string &name, void *data, bool hidden,
                    const std::vector<std::string> &members) {
        createElt(f, kind, name.c_str(), data);
        if (hidden)
            hideElt(f, name.c_str());
        for (const std::string &m : members)
            addSubElt(f, name.c_str(), m.c_str());
    };
    std::vector<std::string> layers;
    int cursor = 0;
    for (int r = 0; r < rules; ++r) {
        const std::string id = std::to_string(r);
        const int kind = r % 10;
        if (kind < 4 || (kind == 9 && layers.size() < 2)) {
            const int size = std::min(tracks, 5 + draw(36));
            std::vector<std::string> members;
            for (int i = 0; i < size; ++i)
                members.push_back(trackName((cursor + i) % tracks));
            cursor = (cursor + size) % tracks;
            layers.push_back("L" + id);
            rule(KCONST_GROUP, layers.back(), createDataGrp(draw(2), size), false, members);
        } else if (kind < 6) {
            rule(KCONST_ONE, "X" + id, createDataGrp(0, 1), true,
                 someTracks(std::min(tracks, 2 + draw(3))));
        } else if (kind == 6) {
            rule(KCONST_ONE, "O" + id, createDataGrp(1, 1), true,
                 someTracks(std::min(tracks, 2 + draw(3))));
        } else if (kind < 9) {
            std::vector<std::string> picked = someTracks(std::min(tracks, 2 + draw(2)));
            const std::string implying = picked.front();
            picked.erase(picked.begin());
            rule(KCONST_IMPLY, "I" + id, const_cast<char *>(implying.c_str()), true, picked);
        } else {
            std::vector<std::string> members;
            const int count = std::min(static_cast<int>(layers.size()), 2 + draw(3));
            while (static_cast<int>(members.size()) < count) {
                const int at = draw(static_cast<int>(layers.size()));
                const std::string &l = layers[static_cast<size_t>(at)];
                if (std::find(members.begin(), members.end(), l) == members.end())
                    members.push_back(l);
            }
            rule(KCONST_GROUP, "H" + id, createDataGrp(draw(2), count), false, members);
        }
    }
}

inline KFile *make(int elements, int rules, std::mt19937 &rng)
{
    KFile *f = newZark("Game", 2.0);
    fill(f, elements, rules, rng);
    return f;
}

} // namespace gameproject

#endif
