// The record of one edit of the project's structure, to take it back exactly without a copy of
// the whole project. While a record runs, the graph operations write into it what they do: the
// elements they create, the links they make, the links they break with the places the broken
// links held in both lists, the elements they delete with every place that held them, the names
// and comments they replace, and the mixes' level entries and track list places they take out.
// The fields an edit may change on any element (status, mute and solo, visibility, colour, pan,
// levels, a group's bounds and counts) and the project's counters are kept when the record
// begins.
//
// Covered: edits that create groups and rules, link and unlink members, change those fields,
// delete tracks, groups and rules (linked or not: the record keeps the element, its id, its place
// in the creation order, in its parents' and members' lists and on its implying element, the
// implications that named it, and its mixes' level entries and track list places until it is
// released), rename elements and change comments. An edit that adds a track cannot be taken back
// by a record (its length and audio file enter the project): the record then stops covering and
// KEditRecord_undo refuses. The mixes change under a record only by what deletions and
// removeEltFromAllMix take out of them; a structure edit makes no other mix change.
//
// Threads: every call on the GUI thread with the project lock held, like the edits it records.
#ifndef KEDITRECORD_H
#define KEDITRECORD_H

struct _KFile;
struct KEditRecord;

// Starts recording the project's edits; null for a null project or on memory failure. One record
// runs at a time: a record already running on the project stops.
KEditRecord *KEditRecord_begin(struct _KFile *file);
// True while every edit since the record began can be taken back.
bool KEditRecord_covers(const KEditRecord *record);
// Takes back what the record holds, the most recent step first, and stops it: the project is
// again what it was when the record began. 1; 0 when the record does not cover the edits, and
// then nothing is changed; -1 when the project was changed behind the record's back (a step
// found its element or link gone): the steps before stay taken back, each one whole.
int KEditRecord_undo(KEditRecord *record);
// Stops the record (when it still runs) and releases it; null is allowed.
void KEditRecord_free(KEditRecord *record);

#endif
