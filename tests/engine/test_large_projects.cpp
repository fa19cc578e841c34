// Projects far larger than a person builds by hand, as a generated file can hold them: a chain of
// nested groups listed outermost or innermost first, and many groups side by side. Loading them
// and asking the tree questions the element views ask must give the right answers at 100,000
// elements (a call per level would overflow the stack) with the engine's allocations growing as
// the elements do: a count of the work, the same on any machine. Their time's growth is
// bench_large_projects' to measure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KZarkXml.h"
#include "tvr_utils.h"
#include "LargeProjectShapes.h"
#include "ProjectBuilder.h"

namespace {

using shapes::Shape;
using shapes::askTreeQuestions;
using shapes::describe;
using shapes::describeImplicationChain;

// The engine's allocations while `work` runs.
template <typename Work> long allocationsOf(Work work)
{
    const long before = tvr_memoryCounters().allocations;
    work();
    return tvr_memoryCounters().allocations - before;
}

// Loads the description and asks the questions; the engine's allocations meanwhile.
long loadAndAsk(const std::string &text, int expectedTops, int expectedDepth)
{
    ProjectBuilder p;
    const long allocations = allocationsOf([&] {
        EXPECT_EQ(1, LoadFromXmlDesc(p.file(), text.c_str())) << getXmlDescErrorReason();
        askTreeQuestions(p.file());
    });
    EXPECT_EQ(expectedTops, k_getEltOnTopNbr(p.file(), nullptr));
    EXPECT_EQ(expectedDepth, k_getTreeDepth(p.file()));
    EXPECT_EQ(expectedDepth, getLevelFamily(p.file(), "T"));
    return allocations;
}

} // namespace

TEST(LargeProjects, DeepAndWideFilesLoadAndAnswerWithWorkPerElement)
{
    struct Case {
        const char *what;
        Shape shape;
    };
    for (const Case c : {Case{"chain, outermost first", Shape::OutermostFirst},
                         Case{"chain, innermost first", Shape::InnermostFirst},
                         Case{"side by side", Shape::SideBySide}}) {
        SCOPED_TRACE(c.what);
        const bool chain = c.shape != Shape::SideBySide;
        // Tops: the outermost group of a chain; side by side every group and the track.
        auto tops = [&](int n) { return chain ? 1 : n + 1; };
        auto depth = [&](int n) { return chain ? n + 1 : 1; };
        const long small = loadAndAsk(describe(c.shape, 10000), tops(10000), depth(10000));
        const long large = loadAndAsk(describe(c.shape, 100000), tops(100000), depth(100000));
        // Ten times the elements: about ten times the allocations, never a hundred.
        EXPECT_LE(large, 11 * small) << "10,000: " << small << ", 100,000: " << large;
    }
}

TEST(LargeProjects, TreeAnswersFollowEveryStructureEdit)
{
    // The answers come from an index built once per structure: each kind of edit must show.
    ProjectBuilder p;
    p.track("T1").track("T2").group("A", {"T1"}).group("B");
    KFile *f = p.file();
    auto topNames = [f] {
        std::string names;
        for (int i = 0; i < k_getEltOnTopNbr(f, nullptr); ++i)
            names += std::string(k_getNthEltOnTop(f, i, nullptr)->name) + " ";
        return names;
    };
    EXPECT_EQ("T2 A B ", topNames());
    EXPECT_EQ(2, k_getTreeDepth(f));
    ASSERT_EQ(1, addSubElt(f, "B", "A"));
    EXPECT_EQ("T2 B ", topNames());
    EXPECT_EQ(3, k_getTreeDepth(f));
    EXPECT_EQ(3, getLevelFamily(f, "T1"));
    EXPECT_EQ(1, k_getEltOnTopIndex(f, p.elt("B"), nullptr));
    hideElt(f, "B");
    EXPECT_EQ("T2 A ", topNames());
    EXPECT_EQ(2, k_getTreeDepth(f));
    showElt(f, "B");
    EXPECT_EQ("T2 B ", topNames());
    ASSERT_EQ(1, delSubElt(f, "B", "A"));
    EXPECT_EQ("T2 A B ", topNames());
    EXPECT_EQ("T2 B ", [&] {
        std::string names;
        for (int i = 0; i < k_getEltOnTopNbr(f, "A"); ++i)
            names += std::string(k_getNthEltOnTop(f, i, "A")->name) + " ";
        return names;
    }());
    // B takes the id T2 leaves: the top rows follow the ids.
    ASSERT_EQ(1, deleteElt(f, "T2"));
    EXPECT_EQ("B A ", topNames());
    EXPECT_EQ(nullptr, k_getNthEltOnTop(f, 2, nullptr));
    p.track("T3");
    EXPECT_EQ("B A T3 ", topNames());
    EXPECT_EQ(2, k_getEltOnTopIndex(f, p.elt("T3"), nullptr));
    _hideEltRec(p.elt("A"));
    EXPECT_EQ("B T3 ", topNames());
    int count = 0;
    const char **second = k_getEltsInNthDepth(f, 1, &count);
    EXPECT_EQ(0, count); // T1 went hidden with A
    tvr_free(second);
}

TEST(LargeProjects, LinksThatWouldMakeALoopAreRefusedFromEitherSide)
{
    // A chain A > B > C > D with a side branch B > E: the loop check meets from the group's
    // ancestors and from the member's descendants, whichever side is shorter.
    ProjectBuilder p;
    p.group("A").group("B").group("C").group("D").group("E").track("T");
    p.link("A", {"B"}).link("B", {"C", "E"}).link("C", {"D"}).link("D", {"T"});
    KFile *f = p.file();
    struct Link {
        const char *group, *member;
        int expected;
    };
    for (const Link l : {Link{"D", "A", -3}, Link{"D", "B", -3}, Link{"C", "A", -3},
                         Link{"E", "A", -3}, Link{"D", "D", -3}, Link{"E", "C", 1},
                         Link{"A", "D", 1}, Link{"E", "T", 1}, Link{"D", "E", -3}}) {
        // In order: once E holds C, E is above D too.
        EXPECT_EQ(l.expected, addSubElt(f, l.group, l.member)) << l.group << " <- " << l.member;
    }
    EXPECT_EQ(1, k_isParent(f, "E", "T"));
    EXPECT_EQ(0, k_isParent(f, "D", "E"));
}


TEST(LargeProjects, ImplicationsWaitingForEachOtherKeepTheirOrderAndLoadWithWorkPerRule)
{
    // A waits for B, which waits only for the track; C waits for A. Passes over the list make
    // B, then A, then C in the same pass as A: the saved order stays that one.
    const std::string text =
        "<TOVRA-2.0><VERSION>2.000000</VERSION>"
        "<TRCK><NAME>T</NAME><SIZE>4410</SIZE><DATE>0</DATE><STREAM>0</STREAM></TRCK>"
        "<CNST><NAME>A</NAME><SUB_ELT>T</SUB_ELT><S_CONST>IMPL</S_CONST><S_IMPLY>B</S_IMPLY></CNST>"
        "<CNST><NAME>B</NAME><SUB_ELT>T</SUB_ELT><S_CONST>IMPL</S_CONST><S_IMPLY>T</S_IMPLY></CNST>"
        "<CNST><NAME>C</NAME><SUB_ELT>T</SUB_ELT><S_CONST>IMPL</S_CONST><S_IMPLY>A</S_IMPLY></CNST></TOVRA-2.0>";
    ProjectBuilder p;
    ASSERT_EQ(1, LoadFromXmlDesc(p.file(), text.c_str())) << getXmlDescErrorReason();
    char *saved = exportToCleanXmlDesc(p.file());
    ASSERT_NE(nullptr, saved);
    const std::string out(saved);
    tvr_free(saved);
    const size_t a = out.find("<NAME>A</NAME>"), b = out.find("<NAME>B</NAME>"),
                 c = out.find("<NAME>C</NAME>");
    ASSERT_NE(std::string::npos, a);
    ASSERT_NE(std::string::npos, b);
    ASSERT_NE(std::string::npos, c);
    EXPECT_LT(b, a);
    EXPECT_LT(a, c);

    // A long chain listed backwards is made from its far end, one rule after another: the saved
    // order says so, and the allocations grow as the rules do (one pass per link of the chain
    // would remake the waiting list for every rule).
    auto loadChain = [](int n, std::string &order) {
        ProjectBuilder chain;
        const std::string description = describeImplicationChain(n);
        const long allocations = allocationsOf([&] {
            EXPECT_EQ(1, LoadFromXmlDesc(chain.file(), description.c_str()))
                << getXmlDescErrorReason();
        });
        char *text = exportToCleanXmlDesc(chain.file());
        EXPECT_NE(nullptr, text);
        order.clear();
        for (const char *at = text; at && (at = std::strstr(at, "<NAME>R"));) {
            at += 6;
            order.append(at, std::strcspn(at, "<")).push_back(' ');
        }
        tvr_free(text);
        return allocations;
    };
    auto backwards = [](int n) {
        std::string names;
        for (int i = n - 1; i >= 0; --i)
            names += "R" + std::to_string(i) + " ";
        return names;
    };
    std::string order;
    const long small = loadChain(2000, order);
    EXPECT_EQ(backwards(2000), order);
    const long large = loadChain(20000, order);
    EXPECT_EQ(backwards(20000), order);
    EXPECT_LE(large, 11 * small) << "2,000: " << small << ", 20,000: " << large;
}
