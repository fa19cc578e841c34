// The solvers and Gecode are opened by the engine the first time a solver is asked, not by the
// program loader: a program that has built a project but solved nothing has neither in memory,
// and the first request opens them and answers as the solvers do.
#include <gtest/gtest.h>


#include "KSolver.h"
#include "ProjectBuilder.h"
#include "../LoadedLibraries.h"

namespace {

TEST(SolverOnDemand, OpenedByTheFirstRequestAndAnswering)
{
    ProjectBuilder p;
    p.track("A").track("B").track("Free").group("Closed", {"A"}, 0, 0).group("G", {"A", "B"});
    ASSERT_FALSE(mapped("libgecode")) << "Gecode was loaded before a solver was asked";
    ASSERT_FALSE(mapped("libTovraSolver"))
        << "the solver module was loaded before a solver was asked";

    // Two of the three tracks can play (A never can), one of them grouped: the check over every
    // track and the one over grouped tracks only, each passed by the caller's own address.
    EXPECT_EQ(1, checkConstraintsWF(p.file(), canPlay, 3));
    EXPECT_EQ(1, checkConstraintsWF(p.file(), notOrphanCanPlay, 2));
    EXPECT_EQ(0, checkConstraintsWF(p.file(), canPlay, 2));
    EXPECT_EQ(0, checkConstraintsWF(p.file(), notOrphanCanPlay, 1));
    EXPECT_TRUE(mapped("libgecodeint"));
    EXPECT_TRUE(mapped("libTovraSolver"));

    // Requests through the module switch as the solver decides: B plays, A never can.
    GSList *changed = changeEltStatusWithCnsttControl(p.file(), "B", 1);
    ASSERT_NE(changed, nullptr);
    EXPECT_STREQ("B", static_cast<const char *>(changed->data));
    g_slist_free(changed);
    EXPECT_EQ(nullptr, changeEltStatusWithCnsttControl(p.file(), "A", 1));
    EXPECT_EQ(KSOLVER_STATUS_TIME_LIMIT_MS, static_cast<int>(k_getStatusSolverTimeLimit()));
}

} // namespace
