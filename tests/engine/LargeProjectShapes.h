// Generated project descriptions far larger than a person builds by hand, and the tree questions
// the element views ask of them: shared by the large-project tests and their benchmark.
#ifndef LARGE_PROJECT_SHAPES_H
#define LARGE_PROJECT_SHAPES_H

#include <string>

#include "KFile.h"
#include "tvr_utils.h"

namespace shapes {

enum class Shape { OutermostFirst, InnermostFirst, SideBySide };

inline std::string groupName(int i)
{
    return "G" + std::to_string(i);
}

inline const char *header()
{
    return "<TOVRA-2.0><VERSION>2.000000</VERSION>"
           "<TRCK><NAME>T</NAME><SIZE>4410</SIZE><DATE>0</DATE><STREAM>0</STREAM></TRCK>";
}

// A project description of `n` groups. In a chain, group i holds group i + 1 and the last one
// holds the only track; side by side, every group holds nothing.
inline std::string describe(Shape shape, int n)
{
    std::string text = header();
    text.reserve(static_cast<size_t>(n) * 110);
    auto group = [&](int i) {
        text += "<CNST><NAME>" + groupName(i) + "</NAME>";
        if (shape != Shape::SideBySide)
            text += "<SUB_ELT>" + (i + 1 < n ? groupName(i + 1) : std::string("T")) + "</SUB_ELT>";
        text += "<S_CONST>GRP </S_CONST><S_MIN>0</S_MIN><S_MAX>1</S_MAX></CNST>";
    };
    if (shape == Shape::InnermostFirst)
        for (int i = n - 1; i >= 0; --i)
            group(i);
    else
        for (int i = 0; i < n; ++i)
            group(i);
    return text + "</TOVRA-2.0>";
}

// `n` implications of the track in a chain listed so that each waits for the next one: rule i is
// implied by rule i + 1, and the last one by the track.
inline std::string describeImplicationChain(int n)
{
    std::string text = header();
    text.reserve(static_cast<size_t>(n) * 90);
    for (int i = 0; i < n; ++i)
        text += "<CNST><NAME>R" + std::to_string(i) +
                "</NAME><SUB_ELT>T</SUB_ELT><S_CONST>IMPL</S_CONST><S_IMPLY>" +
                (i + 1 < n ? "R" + std::to_string(i + 1) : std::string("T")) + "</S_IMPLY></CNST>";
    return text + "</TOVRA-2.0>";
}

// What the element views ask of a loaded project: the top rows one by one, the depth, the
// elements at a few depths and the depth of the deepest element.
inline long askTreeQuestions(KFile *file)
{
    long sum = 0;
    const int tops = k_getEltOnTopNbr(file, nullptr);
    for (int i = 0; i < tops; ++i)
        sum += k_getNthEltOnTop(file, i, nullptr) != nullptr;
    sum += k_getTreeDepth(file);
    for (int d : {0, 1, 2}) {
        int count = 0;
        tvr_free(k_getEltsInNthDepth(file, d, &count));
        sum += count;
    }
    return sum + getLevelFamily(file, "T");
}

} // namespace shapes

#endif
