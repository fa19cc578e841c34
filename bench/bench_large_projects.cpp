// Generated projects far larger than a person builds by hand: a chain of nested groups listed
// outermost or innermost first, groups side by side, and implications listed so that each waits
// for the next. Each is loaded and asked the element views' tree questions at three sizes; the
// time must grow as the elements do (./bench.sh prints the growth exponent).
#include <benchmark/benchmark.h>

#include <string>

#include "KFile.h"
#include "KZarkXml.h"
#include "tvr_utils.h"

namespace {

const char *const kHeader = "<TOVRA-2.0><VERSION>2.000000</VERSION>"
                            "<TRCK><NAME>T</NAME><SIZE>4410</SIZE><DATE>0</DATE><STREAM>0</STREAM>"
                            "</TRCK>";

std::string groupName(int i)
{
    return "G" + std::to_string(i);
}

// 0: chain listed outermost first, 1: innermost first, 2: side by side.
std::string describeGroups(int shape, int n)
{
    std::string text = kHeader;
    text.reserve(static_cast<size_t>(n) * 110);
    auto group = [&](int i) {
        text += "<CNST><NAME>" + groupName(i) + "</NAME>";
        if (shape != 2)
            text += "<SUB_ELT>" + (i + 1 < n ? groupName(i + 1) : std::string("T")) + "</SUB_ELT>";
        text += "<S_CONST>GRP </S_CONST><S_MIN>0</S_MIN><S_MAX>1</S_MAX></CNST>";
    };
    if (shape == 1)
        for (int i = n - 1; i >= 0; --i)
            group(i);
    else
        for (int i = 0; i < n; ++i)
            group(i);
    return text + "</TOVRA-2.0>";
}

// `n` implications of the track, rule i implied by rule i + 1 and the last by the track.
std::string describeImplicationChain(int n)
{
    std::string text = kHeader;
    text.reserve(static_cast<size_t>(n) * 90);
    for (int i = 0; i < n; ++i)
        text += "<CNST><NAME>R" + std::to_string(i) +
                "</NAME><SUB_ELT>T</SUB_ELT><S_CONST>IMPL</S_CONST><S_IMPLY>" +
                (i + 1 < n ? "R" + std::to_string(i + 1) : std::string("T")) + "</S_IMPLY></CNST>";
    return text + "</TOVRA-2.0>";
}

// What the element views ask of a loaded project.
long askTreeQuestions(KFile *file)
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

void loadEach(benchmark::State &state, const std::string &text, bool ask)
{
    for (auto _ : state) {
        KFile *file = newZark("Bench", 2.0);
        if (LoadFromXmlDesc(file, text.c_str()) != 1)
            state.SkipWithError("the description does not load");
        if (ask)
            benchmark::DoNotOptimize(askTreeQuestions(file));
        state.PauseTiming();
        _freeZark(file);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_LoadChainOutermostFirst(benchmark::State &state)
{
    loadEach(state, describeGroups(0, static_cast<int>(state.range(0))), true);
}

void BM_LoadChainInnermostFirst(benchmark::State &state)
{
    loadEach(state, describeGroups(1, static_cast<int>(state.range(0))), true);
}

void BM_LoadSideBySide(benchmark::State &state)
{
    loadEach(state, describeGroups(2, static_cast<int>(state.range(0))), true);
}

void BM_LoadImplicationChain(benchmark::State &state)
{
    loadEach(state, describeImplicationChain(static_cast<int>(state.range(0))), false);
}

} // namespace

BENCHMARK(BM_LoadChainOutermostFirst)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadChainInnermostFirst)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSideBySide)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImplicationChain)->Arg(2000)->Arg(6000)->Arg(20000)->Unit(benchmark::kMillisecond);
