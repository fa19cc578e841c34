// Generated projects far larger than a person builds by hand: a chain of nested groups listed
// outermost or innermost first, groups side by side, and implications listed so that each waits
// for the next. Each is loaded and asked the element views' tree questions at three sizes; the
// time must grow as the elements do (./bench.sh prints the growth exponent).
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/engine/LargeProjectShapes.h"
#include "KFile.h"
#include "KZarkXml.h"
#include "tvr_utils.h"

namespace {

using shapes::Shape;

void loadEach(benchmark::State &state, const std::string &text, bool ask)
{
    for (auto _ : state) {
        KFile *file = newZark("Bench", 2.0);
        if (LoadFromXmlDesc(file, text.c_str()) != 1)
            state.SkipWithError("the description does not load");
        if (ask)
            benchmark::DoNotOptimize(shapes::askTreeQuestions(file));
        state.PauseTiming();
        _freeZark(file);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_LoadChainOutermostFirst(benchmark::State &state)
{
    loadEach(state, shapes::describe(Shape::OutermostFirst, static_cast<int>(state.range(0))), true);
}

void BM_LoadChainInnermostFirst(benchmark::State &state)
{
    loadEach(state, shapes::describe(Shape::InnermostFirst, static_cast<int>(state.range(0))), true);
}

void BM_LoadSideBySide(benchmark::State &state)
{
    loadEach(state, shapes::describe(Shape::SideBySide, static_cast<int>(state.range(0))), true);
}

void BM_LoadImplicationChain(benchmark::State &state)
{
    loadEach(state, shapes::describeImplicationChain(static_cast<int>(state.range(0))), false);
}

} // namespace

BENCHMARK(BM_LoadChainOutermostFirst)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadChainInnermostFirst)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSideBySide)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadImplicationChain)->Arg(2000)->Arg(6000)->Arg(20000)->Unit(benchmark::kMillisecond);
