// Documents far larger than a person builds by hand: the element tree over a chain of nested
// groups and over many groups side by side, switching every track, and grouping thousands of
// tracks in one checked edit. Each is compared with a tenth of its size by the memory blocks it
// asks for (a count, never a time, so the verdict holds on a busy machine): a step that copies a
// list per element per element, or a whole check per few groups, fails them. Their speed is
// measured in bench/bench_element_views.cpp.
#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "DocumentFixtures.h"
#include "KCtrlFile.h"
#include "KFile.h"
#include "KPrompt.h"
#include "KSolver.h"
#include "KTreeModel.h"

// Every block the program asks of the C library is counted: through the memory checkers' own hook
// in their builds, else by standing in for malloc and handing each call on to the C library.
namespace {
std::atomic<long long> g_allocations{0};
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The memory checkers call this for every block they hand out.
extern "C" void __sanitizer_malloc_hook(const volatile void*, std::size_t)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
#else
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* malloc(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
void free(void* block)
{
    __libc_free(block);
}
}
#endif

namespace {

// The blocks `work` asks for after `prepare`.
long long allocations(const std::function<void()>& prepare, const std::function<void()>& work)
{
    prepare();
    const long long before = g_allocations.load();
    work();
    return g_allocations.load() - before;
}

std::string name(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}

void addTracks(KCtrlFile& doc, int count)
{
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(1, addBitstreamTrack(doc.getKFile(), name("T", i).c_str(), 0, nullptr, 44100, i));
}

// `groups` visible groups: each inside the one before (outermost made first), the last holding
// the one track; or side by side, each holding nothing.
void addGroups(KCtrlFile& doc, int groups, bool chain)
{
    KFile* file = doc.getKFile();
    addTracks(doc, 1);
    for (int i = 0; i < groups; ++i) {
        ASSERT_EQ(1, createElt(file, KCONST_GROUP, name("G", i).c_str(), createDataGrp(0, 1)));
        if (chain && i > 0) {
            ASSERT_EQ(1, addSubElt(file, name("G", i - 1).c_str(), name("G", i).c_str()));
        }
    }
    if (chain) {
        ASSERT_EQ(1, addSubElt(file, name("G", groups - 1).c_str(), "T0"));
    }
}

// Makes the tree, brings it in line with the project again, walks the first row down to its
// deepest row and lets the tree go; the depth of that row.
int showTree(KCtrlFile& doc)
{
    auto model = std::make_unique<KTreeModel>(&doc);
    model->refresh();
    QModelIndex deepest;
    for (QModelIndex at = model->index(0, 0); at.isValid(); at = model->index(0, 0, at))
        deepest = at;
    return model->depth(deepest);
}

} // namespace

TEST(LargeDocuments, TreeOfADeepChainOrOfManyGroupsSideBySideIsLinear)
{
    for (bool chain : {true, false}) {
        SCOPED_TRACE(chain ? "chain" : "side by side");
        long long counts[2];
        int sizes[2] = {10000, 100000};
        for (int s = 0; s < 2; ++s) {
            KCtrlFile doc;
            addGroups(doc, sizes[s], chain);
            int depth = 0;
            int rows = 0;
            counts[s] = allocations([] {}, [&] {
                depth = showTree(doc);
                KTreeModel model(&doc);
                rows = model.rowCount();
            });
            // The chain shows one top row with every group below it and the track last; side by
            // side every group and the track are top rows.
            EXPECT_EQ(chain ? sizes[s] + 1 : 1, depth);
            EXPECT_EQ(chain ? 1 : sizes[s] + 1, rows);
        }
        // Linear asks for 10x the blocks; a list copied per row per row, 100x.
        EXPECT_LT(counts[1], 15 * counts[0])
            << "10,000: " << counts[0] << ", 100,000: " << counts[1];
    }
}

TEST(LargeDocuments, SwitchingEveryTrackIsLinear)
{
    k_setStatusSolverTimeLimit(20000);
    // Tracks in groups of five; every tenth group lets at most four play, so there the fifth
    // switch meets a rule and the solver answers it.
    auto makeProject = [](KCtrlFile& doc, int tracks) {
        addTracks(doc, tracks);
        for (int g = 0; g < tracks / 5; ++g) {
            QStringList members;
            for (int t = 0; t < 5; ++t)
                members << QString::fromStdString(name("T", g * 5 + t));
            ASSERT_TRUE(doc.KObjFile::createGroup(QString::fromStdString(name("G", g)), members, 0,
                                                  g % 10 == 0 ? 4 : 5));
        }
    };
    long long counts[2];
    int sizes[2] = {500, 5000};
    for (int s = 0; s < 2; ++s) {
        KCtrlFile doc;
        makeProject(doc, sizes[s]);
        QStringList on;
        counts[s] = allocations([&] { doc.setEltsStatus(false); },
                                [&] { on = doc.setEltsStatus(true); });
        // All but one track of every tenth group play; every track and group changed, each
        // listed once.
        int playing = 0;
        for (int t = 0; t < sizes[s]; ++t)
            playing += isPlaying(doc.getKFile(), name("T", t).c_str());
        EXPECT_EQ(sizes[s] - sizes[s] / 50, playing);
        QStringList once = on;
        EXPECT_EQ(0, once.removeDuplicates());
        EXPECT_EQ(sizes[s] + sizes[s] / 5, on.size());
    }
    k_setStatusSolverTimeLimit(0);
    // Ten times the tracks: linear asks for 10x the blocks; a step per track per track, 100x.
    EXPECT_LT(counts[1], 15 * counts[0]) << "500: " << counts[0] << ", 5,000: " << counts[1];
}

TEST(LargeDocuments, GroupingThousandsOfTracksInOneCheckedEditIsLinear)
{
    // The rule check of a checked edit runs once for the whole batch.
    long long counts[2];
    int sizes[2] = {500, 5000};
    for (int s = 0; s < 2; ++s) {
        std::unique_ptr<KCtrlFile> doc;
        counts[s] = allocations(
            [&] {
                doc = std::make_unique<KCtrlFile>();
                addTracks(*doc, sizes[s]);
            },
            [&] {
                ASSERT_TRUE(doc->checkedEdits(KCtrlFile::ActCreateGroup, [&] {
                    bool all = true;
                    for (int g = 0; g < sizes[s] / 5; ++g) {
                        QStringList members;
                        for (int t = 0; t < 5; ++t)
                            members << QString::fromStdString(name("T", g * 5 + t));
                        all = doc->KObjFile::createGroup(QString::fromStdString(name("G", g)),
                                                         members, 0, 5)
                              && all;
                    }
                    return all;
                }));
            });
        EXPECT_EQ(sizes[s] / 5, constraintsNbr(doc->getKFile()));
        EXPECT_EQ(sizes[s], notOrphanTracksNbr(doc->getKFile()));
    }
    // Linear asks for 10x the blocks; a rule check per group about 100x.
    EXPECT_LT(counts[1], 15 * counts[0]) << "500: " << counts[0] << ", 5,000: " << counts[1];
}
