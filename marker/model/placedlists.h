/*
 * placedlists.h: the marker's placed pieces in five lists: by left side ascending (order 1), by
 * right side descending (2), by top ascending (4), by bottom descending (8), each with its
 * tie-break, and in placement order (16). The sorted lists let the tools find the pieces near a
 * point, a rectangle or a line: a scan starts at the end of the marker nearer the target and
 * stops at the first node that proves no later one can qualify.
 *
 * A cursor is the current node; a first call of a scan starts with it nil. Box sides are
 * integers compared with the double arguments.
 *
 * A scan from the head starts at the first node that can matter, found by binary search in a
 * side index of the list (its nodes in order, per thread) instead of walked to; the results
 * and the cursors are those of the walk. The index is rebuilt, allocating, after the lists or
 * a box changed (mrklist.h's edit count) once the walks since then have cost as much as a
 * build; while a list is out of order after moves, or memory is short, the scans walk it.
 *
 * Owns the sorted insertion, the cursors and the band queries; the nodes are mrklist.h's.
 */
#ifndef VESTAMO_MARKER_MODEL_PLACEDLISTS_H
#define VESTAMO_MARKER_MODEL_PLACEDLISTS_H

#include <stdint.h>

struct MrkDoc;
struct MrkListNode;
struct PatInstance;

enum { kOrderLeft = 1, kOrderRight = 2, kOrderTop = 4, kOrderBottom = 8, kOrderPlaced = 16 };

typedef MrkListNode **MrkCursor;

/* The document's list of the order, or nil for another code. */
MrkListNode **placedList(int order, MrkDoc **doc);
MrkListNode ***placedListHead(int order, MrkDoc **doc);

/* Node tests on the node's placed piece. */
bool nodeSelected(MrkListNode **node);
bool nodeVisible(MrkListNode **node);
bool nodeSelectedVisible(MrkListNode **node);

/* Inserts node into a list of order 1, 2, 4 or 8 before the nodes of an equal key; the new
   head. The tie-bottom form breaks equal left sides of order 1 by bottom descending. */
MrkListNode **insertSorted(int order, MrkListNode **node, MrkListNode **head);
MrkListNode **insertSortedTieBottom(int order, MrkListNode **node, MrkListNode **head);

/* ---- Cursors ---- */
PatInstance **getFirstPatInstance(int order, MrkDoc **doc, MrkCursor *cursor);
PatInstance **getNextPatInstance(MrkCursor *cursor);
PatInstance **getFirstVisPatInstance(int order, MrkDoc **doc, MrkCursor *cursor);
PatInstance **getNextVisPatInstance(MrkCursor *cursor);
/* Of the current marker, in order 1: the first selected visible piece; any selected piece. */
PatInstance **getFirstSelPatInstance(void);
PatInstance **getFirstSelectedAny(void);
/* In order 1: 1 when fn returned nonzero for any piece; forEachPatInstance calls fn on every
   piece with the result so far and returns 1. */
int forEachSelected(int (*fn)(PatInstance **, MrkDoc **), MrkDoc **doc);
int forEachSelectedVisible(int (*fn)(PatInstance **, MrkDoc **), MrkDoc **doc);
int forEachPatInstance(int (*fn)(PatInstance **, MrkDoc **, int), MrkDoc **doc);

/* ---- Band queries ---- */
/* Visible pieces whose box contains the point, sides included. */
PatInstance **firstPatInstanceAtPoint(MrkDoc **doc, double x, double y, int *dir,
                                      MrkCursor *cursor);
PatInstance **nextPatInstanceAtPoint(MrkDoc **doc, double x, double y, int dir,
                                     MrkCursor *cursor);
/* Visible pieces whose box overlaps the rectangle strictly, scanned along the length (dir 1 or
   2) or across the width (dir 4 or 8). */
PatInstance **firstPatInstanceInRect(MrkDoc **doc, double x1, double y1, double x2, double y2,
                                     int *dir, MrkCursor *cursor);
PatInstance **nextPatInstanceInRect(MrkDoc **doc, double x1, double y1, double x2, double y2,
                                    int dir, MrkCursor *cursor);
PatInstance **nextPatInstanceInRectAcross(MrkDoc **doc, double x1, double y1, double x2,
                                          double y2, int dir, MrkCursor *cursor);
/* The first piece beyond v in the direction (1 smaller x, 2 larger x, 4 smaller y, 8 larger
   y), hidden ones included; the caller goes on with getNextPatInstance. */
PatInstance **firstPatInstanceBeyond(MrkDoc **doc, double v, int dir, MrkCursor *cursor);

/* 1 when the scans of the list of order start by the side index: it is current for this
   document and the list is in order. */
int placedListIndexed(int order, MrkDoc **doc);

#endif
