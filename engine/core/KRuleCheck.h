// The rule check of the play-status solver: whether every grouped track can still be made to
// play under the project's rules, asked after each structure edit; built into the solver's module
// beside the requests of KSolver.h. The tracks are answered together, one model per component of
// the rule graph (elements tied by memberships and implications), each component's verdict kept
// for the checks after it; a search for a state where a track plays, greedy at first, then
// learning a clause from each failure (KLearningSearch.h) once the rules prove hard to meet.
//
// Threads: the GUI thread (or any thread that owns the project). A check of the playing project
// (KProjectLock.h) works on a copy taken under the project lock.
#ifndef KRULECHECK_H
#define KRULECHECK_H

#include <glib.h>

#include "KFile.h"

// Data handed to the per-element tests of checkConstraintsWF.
typedef struct KCheckWFData {
    KFile *file;
    int counter; // tracks found playable
} KCheckWFData;

// Per-element tests for checkConstraintsWF (GHFunc: name, KElement*, KCheckWFData*): count the
// track when some state lets it play (notOrphanCanPlay: only tracks that have a parent).
void canPlay(gpointer name, gpointer elt, gpointer data);
void notOrphanCanPlay(gpointer name, gpointer elt, gpointer data);

// Runs `test` on every element of a copy of the project (the project itself is not changed);
// 0 when the count equals `expected`, 1 when it is between 0 and `expected`, 2 otherwise (also
// when the copy cannot be made). The play tests' searches together stop at one safety limit (1 s,
// or four time limits when longer); a check stopped there before it knew `expected` tracks
// playing answers 1: nothing showed that no state meets the rules.
int checkConstraintsWF(KFile *file, GHFunc test, int expected);

// The count checkConstraintsWF compares for its play tests (canPlay when `orphans`, else
// notOrphanCanPlay), found on one model of the whole project instead of one model per component
// of the rule graph with the components' verdicts kept between checks: the same answer, for
// comparisons. -1 when the model cannot be built.
int k_countPlayableTracksOneModel(KFile *file, int orphans);

#endif
