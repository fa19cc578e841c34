// Transport latency while playing 64 stereo 44.1 kHz tracks through the SDL dummy driver: the
// time `so_stop` takes, the time a restart (`so_outThread` while playing, which stops the
// running play first) takes on the calling thread, and a start followed at once by a stop,
// against the 100 ms a person accepts between a click and its effect (median, p99 and maximum
// over the iterations). Beside them, SDL opening and closing the same device alone: the cost a
// stop avoids by leaving the close to another thread.
// Start of a Vorbis container of the same 64 tracks: the longest wait of another thread (the
// editor) for the project lock while the play opens its readers and mixes its first 20 blocks,
// goal under 10 ms, and the lock's own record of its longest hold while 16, 32 or 64 Vorbis
// tracks start, play their first 20 blocks under the editor's meters and stop, goal under 1 ms,
// beside the time opening the 64 readers one after another takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <sndfile.h>

#include "BenchFixtures.h"
#include "KCodecVorbis.h"
#include "KContainer.h"
#include "KMix.h"
#include "KMixer.h"
#include "KPlayer.h"
#include "KProjectLock.h"
#include "tvr_utils.h"

namespace
{

const int kRate = 44100;
const int kTracks = 64;
const int kSeconds = 20;

struct Corpus {
    fixtures::TempDir dir;
    std::vector<std::string> files;
    Corpus()
    {
        for (int t = 0; t < kTracks; ++t)
            files.push_back(dir.file("t" + std::to_string(t) + ".wav"));
        benchfix::forEachInParallel(kTracks, [this](int t) {
            benchfix::writeStereoTrack(files[t], kRate, kSeconds, SF_FORMAT_WAV | SF_FORMAT_PCM_16, t,
                                       benchfix::Tones::Plain);
        });
    }
};

KFile *makeProject(const Corpus &corpus, int tracks = kTracks)
{
    KFile *file = newZark("Bench", 2.0);
    for (int t = 0; t < tracks; ++t) {
        const std::string name = "T" + std::to_string(t);
        addTrack(file, createTrack(0, nullptr, static_cast<uint32_t>(kSeconds * kRate)),
                 name.c_str());
        setPathWOC(file, name.c_str(), _tvr_strcpy(corpus.files[t].c_str()));
        addTrackInCurrentMix(file, name.c_str());
    }
    initializeStatus(file);
    computeLengthFile(file);
    return file;
}

// Starts the play and waits until its blocks reach the device.
void startAndWait(KFile *file)
{
    so_transport().date.store(0); // the last play's position
    so_outThread(file, nullptr, SO_MODE_SOUNDCARD);
    while (so_transport().date.load() < 20 * SO_FRAMES_PER_BLOCK)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

double ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void report(benchmark::State &state, std::vector<double> &t)
{
    std::sort(t.begin(), t.end());
    state.counters["median_ms"] = t[t.size() / 2];
    state.counters["p99_ms"] = t[std::min(t.size() - 1, t.size() * 99 / 100)];
    state.counters["max_ms"] = t.back();
    state.counters["goal_ms"] = 100;
}

// Times `timed` once per iteration, after `prepare`, on the 64-track project.
template <typename Prepare, typename Timed>
void transport(benchmark::State &state, Prepare prepare, Timed timed)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static Corpus corpus;
    KFile *file = makeProject(corpus);
    so_init();
    std::vector<double> times;
    for (auto _ : state) {
        prepare(file);
        const auto start = std::chrono::steady_clock::now();
        timed(file);
        const double elapsed = ms(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(elapsed / 1000.0);
        times.push_back(elapsed);
        so_stop();
    }
    report(state, times);
    so_close();
    _freeZark(file);
}

void BM_StopWhilePlaying64(benchmark::State &state)
{
    transport(state, startAndWait, [](KFile *) { so_stop(); });
}

void BM_RestartWhilePlaying64(benchmark::State &state)
{
    transport(state, startAndWait,
              [](KFile *file) { so_outThread(file, nullptr, SO_MODE_SOUNDCARD); });
}

void BM_StartThenStop64(benchmark::State &state)
{
    transport(
        state, [](KFile *) {},
        [](KFile *file) {
            so_outThread(file, nullptr, SO_MODE_SOUNDCARD);
            so_stop();
        });
}

void silence(void *, Uint8 *stream, int len)
{
    std::memset(stream, 0, static_cast<size_t>(len));
}

// The device of a play (2048 frames of 16-bit stereo at 44.1 kHz) opened, started and closed.
void BM_SdlOpenCloseDevice(benchmark::State &state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    so_init();
    SDL_AudioSpec spec;
    SDL_zero(spec);
    spec.freq = kRate;
    spec.format = AUDIO_S16LSB;
    spec.channels = 2;
    spec.samples = SO_FRAMES_PER_BLOCK;
    spec.callback = silence;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
        SDL_PauseAudioDevice(device, 0);
        SDL_CloseAudioDevice(device);
        const double elapsed = ms(std::chrono::steady_clock::now() - start);
        state.SetIterationTime(elapsed / 1000.0);
        times.push_back(elapsed);
        if (device == 0) {
            state.SkipWithError("no audio device");
            break;
        }
    }
    report(state, times);
}

// The first `tracks` of the 64 exported once as a Vorbis container (quality 0.3).
std::string writeVorbisContainer(int tracks)
{
    static Corpus corpus;
    KFile *file = makeProject(corpus, tracks);
    KStreamFormat format = {};
    KStreamFormat_init(&format);
    format.code = KAUDIOFMT_VORBIS | (KAUDIOFMT_VORBIS_QUALITY_BASE + 3);
    format.bits = 16;
    format.rate = kRate;
    const std::string out = corpus.dir.file("container" + std::to_string(tracks) + ".tvx");
    if (MeskToOgg5(file, out.c_str(), &format, nullptr, nullptr) != 1)
        std::fprintf(stderr, "the container could not be written\n");
    _freeZark(file);
    return out;
}

const std::string &vorbisContainer()
{
    static const std::string path = writeVorbisContainer(kTracks);
    return path;
}

// Starts the container's play once per iteration and calls `poll` until its readers are open and
// its first 20 blocks reached the device, then stops it; `after` then gives the iteration's
// figure.
template <typename Poll, typename After>
std::vector<double> startsOfContainer(benchmark::State &state, const std::string &path, Poll poll,
                                      After after)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    so_init();
    std::vector<double> figures;
    for (auto _ : state) {
        KFile *file = OpenTovraFile(path.c_str());
        if (!file) {
            state.SkipWithError("no container");
            break;
        }
        k_lockProject();
        initializeStatus(file);
        computeLengthFile(file);
        k_unlockProject();
        KProgress *progress = KProgress_new();
        k_projectLockResetLongestHold();
        const auto start = std::chrono::steady_clock::now();
        so_outThread(file, progress, SO_MODE_SOUNDCARD);
        for (;;) {
            const int s = KProgress_getState(progress);
            if (s == KPROGRESS_FAILED ||
                (s == KPROGRESS_FINISHED && so_transport().date.load() >= 20 * SO_FRAMES_PER_BLOCK))
                break;
            poll();
        }
        state.SetIterationTime(ms(std::chrono::steady_clock::now() - start) / 1000.0);
        so_stop();
        figures.push_back(after());
        KProgress_delete(&progress);
        _freeZark(file);
    }
    std::sort(figures.begin(), figures.end());
    return figures;
}

void BM_LockWaitAtStartVorbis64(benchmark::State &state)
{
    double worst = 0.0;
    const std::vector<double> longest = startsOfContainer(
        state, vorbisContainer(),
        [&worst] {
            const auto t0 = std::chrono::steady_clock::now();
            k_lockProject();
            worst = std::max(worst, ms(std::chrono::steady_clock::now() - t0));
            k_unlockProject();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        },
        [&worst] {
            const double figure = worst;
            worst = 0.0;
            return figure;
        });
    state.counters["max_wait_ms"] = longest.empty() ? 0.0 : longest.back();
    state.counters["median_wait_ms"] = longest.empty() ? 0.0 : longest[longest.size() / 2];
    state.counters["goal_ms"] = 10;
}

// The project lock's longest hold, by its own record, while a Vorbis container of 16, 32 or 64
// tracks starts, plays and stops: its readers opened, its first 20 blocks mixed while the editor
// reads the master's and a track's meter every millisecond (as the console does), and the play
// stopped. Median and maximum over the starts of each start's longest hold, goal under 1 ms at
// 64 (the comparison below: what opening the 64 readers costs, which the lock never covers).
void BM_LongestLockHoldAtVorbisStart(benchmark::State &state)
{
    const int tracks = static_cast<int>(state.range(0));
    static std::string paths[kTracks + 1];
    if (paths[tracks].empty())
        paths[tracks] = writeVorbisContainer(tracks);
    const std::vector<double> holds = startsOfContainer(
        state, paths[tracks],
        [] {
            benchmark::DoNotOptimize(so_getDataView(nullptr, 0));
            benchmark::DoNotOptimize(so_getDataView("T0", 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [] { return static_cast<double>(k_projectLockLongestHoldNs()) / 1e6; });
    state.counters["max_hold_ms"] = holds.empty() ? 0.0 : holds.back();
    state.counters["median_hold_ms"] = holds.empty() ? 0.0 : holds[holds.size() / 2];
    state.counters["goal_ms"] = 1;
}

// The comparison: the 64 readers opened one after another on this thread.
void BM_OpenVorbis64Readers(benchmark::State &state)
{
    const std::string &path = vorbisContainer();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int t = 0; t < kTracks; ++t) {
            KCodecVorbis *reader = tvrVorbis_load(path.c_str(), t, 0, 2, 0.0);
            KCodecVorbis_close(&reader);
        }
        state.SetIterationTime(ms(std::chrono::steady_clock::now() - start) / 1000.0);
    }
}

} // namespace

BENCHMARK(BM_LockWaitAtStartVorbis64)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongestLockHoldAtVorbisStart)->Arg(16)->Arg(32)->Arg(64)->Iterations(16)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenVorbis64Readers)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StopWhilePlaying64)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestartWhilePlaying64)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartThenStop64)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlOpenCloseDevice)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
