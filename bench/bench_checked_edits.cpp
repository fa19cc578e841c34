// One structure edit through the document's checked road (checkpoint, edit, rule check) beside
// the same edit without the check, on generated projects.
//
// Checked/Edit/T/R and Unchecked/Edit/T/R: T tracks in groups of 8 (each {0, all}), R exclusions
// over pairs of tracks of different groups, and one edit per iteration: 0 createExclu over two
// tracks, 1 addEltInGroup of a track into a spare group, 2 removeElement of a spare track. The
// state is put back after each edit outside the measured time. Counters: the median and the p95
// of one edit in milliseconds, and limit_decided, the share of checks whose answer changed when
// the status solver's time limit was raised to 10 s (the limit, not the rules, decided them).
// Goal: p95 under 200 ms at 64 tracks and 50 rules.
//
// RuleWithModels/T: a checked exclusion created on T tracks and 200 rules while the element tree
// and list models follow the project as the editor's views do; T = 1,000 to 20,000, so
// ./bench.sh prints how one edit's cost grows with the project (goal: it follows the edit).
// EditWithModels/E/T: the same project and views for the other edits a person makes there:
// E = 1 a track moved into another group (moveEltToGroup, back untimed), 2 a rule removed as
// the editor's delete does it (removeElement; the rule created untimed), 3 the current mix (a
// track of each group playing) stored under a new name (removed untimed). Goal for each: under
// 50 ms at 20,000 tracks. Counters: the median and the p95 of one edit in milliseconds.
// GroupWithModels/T: the same project and views; a new top-level group of three tracks taken out
// of their group, made as the group dialog makes it (one checked edit of its steps, naming what
// they touch). Each iteration takes three other tracks; the groups stay. Goal: under 50 ms at
// 20,000 tracks.
//
// GameEdit/E/N/R/D/S: the same road on a large game's project (the status solver benchmark's
// shape, made denser by D rules) or on a dense project of one component (S), CPU per edit;
// described above the function. Each of its edits is made once more beside a CPU hog (--hogs=H
// processes spinning on the same core, both pinned there; H 1 by default, 0: none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include <QApplication>
#include <QRegularExpression>

#include "../tests/engine/GameProject.h"
#include "CpuHog.h"
#include "KCtrlFile.h"
#include "KFile.h"
#include "KListModel.h"
#include "KPrompt.h"
#include "KSolver.h"
#include "KTreeModel.h"

namespace {

QString track(int t)
{
    return QString("Track %1").arg(t);
}

std::unique_ptr<KCtrlFile> makeProject(int tracks, int rules)
{
    auto doc = std::make_unique<KCtrlFile>();
    QStringList names;
    for (int t = 0; t < tracks; ++t) {
        addBitstreamTrack(doc->getKFile(), track(t).toUtf8().constData(), 0, nullptr, 44100, t);
        names << track(t);
    }
    for (int g = 0; g * 8 < tracks; ++g)
        doc->KObjFile::createGroup(QString("Group %1").arg(g), names.mid(g * 8, 8), 0, -1);
    doc->KObjFile::createGroup("Spare", {}, 0, -1);
    doc->KObjFile::setGroupMinMaxPlay("Spare", 0, 8);
    for (int r = 0; r < rules; ++r) {
        const int a = (r * 7) % tracks;
        const int b = (a + 8 + (r * 13) % std::max(1, tracks - 8)) % tracks;
        if (a / 8 != b / 8)
            doc->KObjFile::createExclu({track(a), track(b)}, QString());
    }
    return doc;
}

int ruleCheck(KObjFile& doc)
{
    return checkConstraintsWF(doc.getKFile(), notOrphanCanPlay, notOrphanTracksNbr(doc.getKFile()));
}

void runEdit(benchmark::State& state, bool checked)
{
    const int tracks = static_cast<int>(state.range(0));
    const int rules = static_cast<int>(state.range(1));
    const int edit = static_cast<int>(state.range(2));
    std::unique_ptr<KCtrlFile> doc = makeProject(tracks, rules);
    // No box may block: a warning is kept, an error answered Ok.
    KPrompt::setHandler([](const KPrompt::Request&) {
        KPrompt::Answer answer;
        answer.button = QMessageBox::Ignore;
        return answer;
    });
    std::vector<double> times;
    int decidedByLimit = 0, checks = 0;
    for (auto _ : state) {
        const QString spare = QString("Spare track");
        if (edit == 2)
            addBitstreamTrack(doc->getKFile(), spare.toUtf8().constData(), 0, nullptr, 44100, 0);
        if (edit == 2)
            doc->KObjFile::addEltInGroup("Spare", spare);
        const auto start = std::chrono::steady_clock::now();
        QString rule;
        bool done = false;
        switch (edit) {
        case 0:
            rule = checked ? doc->createExclu({track(0), track(tracks - 1)}, QString())
                           : doc->KObjFile::createExclu({track(0), track(tracks - 1)}, QString());
            done = !rule.isEmpty();
            break;
        case 1:
            done = checked ? doc->addEltInGroup("Spare", track(1))
                           : doc->KObjFile::addEltInGroup("Spare", track(1));
            break;
        default:
            done = checked ? doc->removeElement(spare) : doc->KObjFile::removeElement(spare);
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
        if (!done) {
            state.SkipWithError("edit failed");
            break;
        }
        if (checked && times.size() <= 3) {
            // The same question with room to finish: a different answer means the limit decided.
            const int answer = ruleCheck(*doc);
            const unsigned long limit = k_getStatusSolverTimeLimit();
            k_setStatusSolverTimeLimit(10000);
            decidedByLimit += ruleCheck(*doc) != answer;
            k_setStatusSolverTimeLimit(limit);
            ++checks;
        }
        if (edit == 0)
            doc->KObjFile::removeConstraint(rule);
        else if (edit == 1)
            doc->KObjFile::removeEltFromGroup("Spare", track(1));
    }
    KPrompt::setHandler({});
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    if (checks)
        state.counters["limit_decided"] = double(decidedByLimit) / checks;
}

void Checked(benchmark::State& state)
{
    runEdit(state, true);
}

void Unchecked(benchmark::State& state)
{
    runEdit(state, false);
}

void shapes(benchmark::internal::Benchmark* b)
{
    for (int edit : {0, 1, 2})
        for (int tracks : {16, 64, 256})
            for (int rules : {10, 50, 200})
                b->Args({tracks, rules, edit});
    b->ArgNames({"tracks", "rules", "edit"})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
}

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_checked_edits";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

// A project of `tracks` tracks and 200 rules with the element tree and list following it, every
// question answered as a person who goes on would; the edits' times in ms, whose 95th percentile
// is put beside the mean at the end.
struct EditedWithModels {
    EditedWithModels(benchmark::State& state, int tracks)
        : state(state), doc((ensureApplication(), makeProject(tracks, 200))), tree(doc.get()),
          list(doc.get())
    {
        KPrompt::setHandler([](const KPrompt::Request&) {
            KPrompt::Answer answer;
            answer.button = QMessageBox::Ignore;
            return answer;
        });
    }
    ~EditedWithModels()
    {
        KPrompt::setHandler({});
        std::sort(times.begin(), times.end());
        if (!times.empty())
            state.counters["p50_ms"] = times[times.size() / 2];
        if (!times.empty())
            state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    }

    // Times one edit with the events it posts delivered inside the time, as the window's event
    // loop delivers them (those posted before it are delivered first, outside it). False, and the
    // run ends with an error, when the edit failed.
    bool timed(const std::function<bool()>& edit)
    {
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        const bool done = edit();
        QCoreApplication::processEvents();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
        if (!done)
            state.SkipWithError("edit failed");
        return done;
    }

    benchmark::State& state;
    std::unique_ptr<KCtrlFile> doc;
    KTreeModel tree;
    KListModel list;
    std::vector<double> times;
};

void RuleWithModels(benchmark::State& state)
{
    const int tracks = static_cast<int>(state.range(0));
    EditedWithModels bench(state, tracks);
    KCtrlFile* doc = bench.doc.get();
    std::vector<double>& times = bench.times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QString rule = doc->createExclu({track(0), track(tracks - 1)}, QString());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
        if (rule.isEmpty()) {
            state.SkipWithError("edit failed");
            break;
        }
        // Removed as the editor's delete does it, so that the views follow.
        doc->removeElement(rule);
    }
}

void EditWithModels(benchmark::State& state)
{
    const int edit = static_cast<int>(state.range(0));
    const int tracks = static_cast<int>(state.range(1));
    EditedWithModels bench(state, tracks);
    KCtrlFile* doc = bench.doc.get();
    if (edit == 3) {
        // A mix as a person stores it: a track of every group playing.
        QStringList groups;
        for (int g = 0; g * 8 < tracks; ++g)
            groups << QString("Group %1").arg(g);
        doc->playElementsAndFirstMembers(groups);
    }
    int n = 0;
    for (auto _ : state) {
        // A track of the first half into a group of the second half; a rule over far tracks.
        const QString moved = track((n * 37 + 1) % (tracks / 2));
        const QString from = doc->getParent(moved);
        const QString to = QString("Group %1").arg(tracks / 16 + n % (tracks / 16));
        ++n;
        QString rule;
        if (edit == 2)
            rule = doc->createExclu({track(n % 8), track(tracks - 1 - n % 8)}, QString());
        const bool done = bench.timed([&] {
            if (edit == 1)
                return doc->moveEltToGroup(moved, to);
            if (edit == 2)
                return !rule.isEmpty() && doc->removeElement(rule);
            return doc->saveCurrentMix("Stored mix");
        });
        if (!done)
            break;
        if (edit == 1 && !doc->moveEltToGroup(moved, from)) {
            state.SkipWithError("move back refused");
            break;
        }
        if (edit == 3)
            doc->removeMix("Stored mix");
        QCoreApplication::processEvents();
    }
}

void GroupWithModels(benchmark::State& state)
{
    const int tracks = static_cast<int>(state.range(0));
    EditedWithModels bench(state, tracks);
    KCtrlFile* doc = bench.doc.get();
    int n = 0;
    for (auto _ : state) {
        // Three tracks of a group of the second half, a different group each time.
        const int first = (tracks / 16 + n) * 8;
        const QStringList members{track(first), track(first + 1), track(first + 2)};
        const QString name = QString("New group %1").arg(n++);
        QStringList reach{name};
        for (const QString& member : members)
            reach << member << doc->getParent(member);
        const bool done = bench.timed([&] {
            return doc->checkedEdits(
                KCtrlFile::ActCreateGroup,
                [&] {
                    return doc->KObjFile::createGroupWithRemovingElements(name, members, 0, -1);
                },
                reach);
        });
        if (!done)
            break;
    }
}

void editSizes(benchmark::internal::Benchmark* b)
{
    for (int edit : {1, 2, 3})
        for (int tracks : {1000, 2500, 5000, 10000, 20000})
            b->Args({edit, tracks});
    b->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
}

// The document whose project a benchmark puts in place.
class GameDocument : public KCtrlFile
{
public:
    using KObjFile::replaceProject;
};

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A large game's project made denser, as an author's later rules make it: `extra` rules over
// random tracks, in turn an exclusion of two, an implication of one by another and a one-of of
// two, which chain the game's rules together.
void addDenseRules(_KFile* f, int tracks, int extra, std::mt19937& rng)
{
    auto someTrack = [&] {
        return gameproject::trackName(static_cast<int>(rng() % unsigned(tracks)));
    };
    for (int r = 0; r < extra; ++r) {
        const std::string name = "D" + std::to_string(r);
        const std::string a = someTrack(), b = someTrack();
        if (r % 3 == 1)
            createElt(f, KCONST_IMPLY, name.c_str(), const_cast<char*>(a.c_str()));
        else
            createElt(f, KCONST_ONE, name.c_str(), createDataGrp(r % 3 == 2 ? 1 : 0, 1));
        hideElt(f, name.c_str());
        if (r % 3 != 1)
            addSubElt(f, name.c_str(), a.c_str());
        addSubElt(f, name.c_str(), b.c_str());
    }
}

// A project where one component holds nearly every track: `rules` rules over the tracks "T0"..,
// in turn three groups of 5 to 9 random tracks with a minimum of 0 to 2 and a maximum 1 to 3
// above it (`tight`: 1 above it), and an implication of a track by another, which chain the
// groups together.
void fillDenseLinked(_KFile* f, int tracks, int rules, bool tight, std::mt19937& rng)
{
    auto draw = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int t = 0; t < tracks; ++t)
        addTrack(f, createTrack(0, nullptr, 44100), gameproject::trackName(t).c_str());
    for (int r = 0; r < rules; ++r) {
        if (r % 4 == 3) {
            const std::string name = "I" + std::to_string(r);
            const std::string implying = gameproject::trackName(draw(tracks));
            createElt(f, KCONST_IMPLY, name.c_str(), const_cast<char*>(implying.c_str()));
            hideElt(f, name.c_str());
            addSubElt(f, name.c_str(), gameproject::trackName(draw(tracks)).c_str());
            continue;
        }
        const std::string name = "L" + std::to_string(r);
        const int min = draw(3);
        createElt(f, KCONST_GROUP, name.c_str(),
                  createDataGrp(min, min + 1 + (tight ? 0 : draw(3))));
        for (int m = 5 + draw(5); m > 0; --m)
            addSubElt(f, name.c_str(), gameproject::trackName(draw(tracks)).c_str());
    }
}

// GameEdit/E/N/R/D/S: one structure edit on a large game's project (S 0: GameProject.h, N
// elements, R of them rules, plus D denser rules; S 1: fillDenseLinked's project of one
// component, N elements and R rules; S 2: the same with every group's maximum one above its
// minimum) through the document's checked road, the edit E: 0 an
// exclusion of two tracks created, 1 an implication created, 2 a track moved into a layer group,
// 3 a rule removed. Four projects, five edits each, the project put back and checked (as the edit
// before would have left it) untimed before each. Counters: the CPU time of the process per edit
// (p50, p95, max) in ms and the edits refused. Goal: under 50 ms of CPU per edit up to 20,000
// elements and 400 rules. --seed_base=B adds B to every project's seed: seeds never tuned on.
// The edits are then made again in the same order beside the hogs: hog_differ counts those whose
// outcome (made or refused, and the boxes shown) differs from the idle run's, hog_past_limit
// those that ended past the rule check's safety limit (1 s) and hog_most_past_ms the furthest
// (idle_* the same for the idle run), with the time, CPU and peak memory of each edit.
unsigned seedBase = 0;
int hogCount = 1;

void GameEdit(benchmark::State& state)
{
    const int edit = static_cast<int>(state.range(0));
    const int elements = static_cast<int>(state.range(1));
    const int rules = static_cast<int>(state.range(2));
    const int extra = static_cast<int>(state.range(3));
    const int shape = static_cast<int>(state.range(4));
    const int tracks = std::max(2, elements - rules);
    ensureApplication();
    // What the person saw of each edit: the boxes shown, then whether it was made.
    QString seen;
    KPrompt::setHandler([&seen](const KPrompt::Request& request) {
        seen += QString::number(int(request.kind)) + request.text + '\n';
        KPrompt::Answer answer;
        answer.button = QMessageBox::Ignore;
        return answer;
    });
    std::vector<double> cpu, hogMs, hogCpu, hogMem;
    int refused = 0;
    std::vector<QString> idleSeen;
    size_t nextIdle = 0;
    int differ = 0, idlePast = 0, hogPast = 0;
    double idleMostPast = 0, hogMostPast = 0;
    const double limitMs = 1000;
    // This row alone runs pinned beside the hogs, idle and loaded alike.
    std::unique_ptr<cpuhog::Hogs> hogs;
    if (hogCount > 0)
        hogs = std::make_unique<cpuhog::Hogs>(hogCount);
    for (auto _ : state) {
        for (int pass = 0; pass < (hogs ? 2 : 1); ++pass) {
            for (unsigned seed = 1; seed <= 4; ++seed) {
                std::mt19937 rng(seed * 7919u + static_cast<unsigned>(elements + rules + extra)
                                 + seedBase);
                GameDocument doc;
                if (shape > 0)
                    fillDenseLinked(doc.getKFile(), tracks, rules, shape == 2, rng);
                else
                    gameproject::fill(doc.getKFile(), elements, rules, rng);
                addDenseRules(doc.getKFile(), tracks, extra, rng);
                _KFile* original = KFile_clone(doc.getKFile());
                QStringList ruleNames, layers; // the game's rules: L, X, O, I, H or D and a number
                for (const QString& name : doc.getConstNames())
                    if (QRegularExpression("^[LXOIHD][0-9]+$").match(name).hasMatch()) {
                        ruleNames << name;
                        if (name.startsWith('L'))
                            layers << name;
                    }
                auto draw = [&rng](int n) {
                    return static_cast<int>(rng() % static_cast<unsigned>(n));
                };
                for (int step = 0; step < 5; ++step) {
                    doc.replaceProject(KFile_clone(original));
                    ruleCheck(doc); // the check of the edit before
                    const QString a = QString::fromStdString(gameproject::trackName(draw(tracks)));
                    const QString b = QString::fromStdString(gameproject::trackName(draw(tracks)));
                    const QString layer = layers[draw(int(layers.size()))];
                    const QString removed = ruleNames[draw(int(ruleNames.size()))];
                    seen.clear();
                    const long heldKb = cpuhog::startMemoryKb();
                    const auto wallStart = std::chrono::steady_clock::now();
                    const double start = processCpuMs();
                    auto makeEdit = [&] {
                        switch (edit) {
                        case 0:
                            return !doc.createExclu({a, b}, QString()).isEmpty();
                        case 1:
                            return !doc.createImply(a, {b}, QString()).isEmpty();
                        case 2:
                            return doc.moveEltToGroup(a, layer);
                        default:
                            return doc.removeElement(removed);
                        }
                    };
                    const bool done = pass == 0 ? makeEdit() : cpuhog::beside(*hogs, makeEdit);
                    const double editCpu = processCpuMs() - start;
                    const double wall = std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - wallStart)
                                            .count();
                    seen += done ? "made" : "refused";
                    const double past = wall - limitMs;
                    if (pass == 0) {
                        cpu.push_back(editCpu);
                        refused += !done;
                        idleSeen.push_back(seen);
                        idlePast += past > 0;
                        idleMostPast = std::max(idleMostPast, past);
                        continue;
                    }
                    hogMs.push_back(wall);
                    hogCpu.push_back(editCpu);
                    hogMem.push_back(cpuhog::peakAboveMb(heldKb));
                    differ += nextIdle >= idleSeen.size() || idleSeen[nextIdle] != seen;
                    ++nextIdle;
                    hogPast += past > 0;
                    hogMostPast = std::max(hogMostPast, past);
                }
                _freeZark(original);
            }
        }
    }
    KPrompt::setHandler({});
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_p50_ms"] = cpu[cpu.size() / 2];
    state.counters["cpu_p95_ms"] = cpu[std::min(cpu.size() - 1, cpu.size() * 95 / 100)];
    state.counters["cpu_max_ms"] = cpu.back();
    state.counters["refused"] = refused;
    if (hogMs.empty())
        return;
    auto most = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    state.counters["hog_differ"] = differ;
    state.counters["hog_past_limit"] = hogPast;
    state.counters["hog_most_past_ms"] = std::max(0.0, hogMostPast);
    state.counters["idle_past_limit"] = idlePast;
    state.counters["idle_most_past_ms"] = std::max(0.0, idleMostPast);
    state.counters["hog_max_ms"] = most(hogMs);
    state.counters["hog_cpu_max_ms"] = most(hogCpu);
    state.counters["hog_mem_max_mb"] = most(hogMem);
}

} // namespace

BENCHMARK(GameEdit)
    ->ArgsProduct({{0, 1, 2, 3}, {400, 500}, {200}, {0, 40}, {0}})
    ->ArgsProduct({{0, 1, 2, 3}, {1000, 2000, 2500, 5000, 10000, 20000}, {400}, {0, 80}, {0}})
    ->ArgsProduct({{0, 1, 2, 3}, {400, 500}, {200}, {0}, {1}})
    ->ArgsProduct({{0, 1, 2, 3}, {2000, 10000}, {400}, {0}, {1}})
    ->ArgsProduct({{0, 1, 2, 3}, {1000, 2000, 10000, 20000}, {400}, {0}, {2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Checked)->Apply(shapes);
BENCHMARK(Unchecked)->Apply(shapes);
BENCHMARK(RuleWithModels)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EditWithModels)->Apply(editSizes);
BENCHMARK(GroupWithModels)
    ->Arg(10000)
    ->Arg(20000)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--seed_base=", 12) == 0)
            seedBase = static_cast<unsigned>(std::atoi(argv[i] + 12));
        else if (std::strncmp(argv[i], "--hogs=", 7) == 0)
            hogCount = std::max(0, std::atoi(argv[i] + 7));
        else
            rest.push_back(argv[i]);
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
