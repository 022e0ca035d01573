/*
 * slashspread.h: slash and spread, and the opening of a pattern at its split line.
 *
 * Slash and spread (menu 1008 item 14, edit mode 74, dialog 443, undoable command 92): the user
 * picks two outline edges of one pattern; each is divided into count equal parts, and count
 * slashes run across the pattern from the division points of the first edge to those of the
 * second, the i-th point of the first edge to the (count - 1 - i)-th of the second. Every slash
 * is opened in turn: the part of the pattern on one side of it turns and moves away from the
 * other part, by amount 1 at the first edge and amount 2 at the second, and the outline closes
 * across the opening with a straight edge at each end. Amount 1 of 0 pivots about the slash's
 * point on the first edge; equal amounts open a parallel strip; two different amounts a
 * tapered one.
 *
 * Opening one split line (spreadPatAtSplit) also serves dialog 418's spread modes: it reads the
 * amounts from gOffsetDist (at the split's first vertex) and gOffsetDist2 (at its last, 0
 * for a parallel opening), both negative model distances. Side 1 moves the part that runs from
 * the split's end forward along the outline to its start; side 2 the other part.
 *
 * Owns the spread settings, the pick of mode 74, dialog 443 and these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_SLASHSPREAD_H
#define VESTAMO_DESIGN_COMMANDS_SLASHSPREAD_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct EdgeRec;
struct PatRec;
struct VertexRec;

enum { kSpreadDialogId = 443, kModeSlashSpread = 74, kCodeSlashSpread = 92 };
enum {
  kBeepSpreadNoEdge = 5, kBeepSpreadOtherPat = 34, kBeepSpreadSplitEnd = 44,
  kBeepSpreadDart = 47, kBeepSpreadCount = 51, kBeepSpreadLocked = 55,
  kBeepSpreadFailed = 100, kBeepSpreadSection = 101, kBeepSpreadAmount = 110,
  kBeepSpreadSmall = 113, kBeepSpreadOrder = 114, kBeepSpreadSameEdge = 115
};
enum { kMsgSpreadNotCuttable = 48 };
enum { kErrSpreadReduced = 62 };  /* error list: the amount an opening used instead */

/* ---- Settings (kept between uses; amounts in centimetres) ---- */
extern int32_t gSlashCount;        /* 2 */
extern double gSpreadAmount1;      /* 0: opening at the first edge */
extern double gSpreadAmount2;      /* 1.0: opening at the second edge */
extern int32_t gSmoothEdge1;       /* 0 */
extern int32_t gSmoothEdge2;       /* 0 */
extern uint8_t gEdgeSectionMode;   /* 0 whole edge 2, 1 between horizontals, 2 verticals */
extern int32_t gSpreadSide;        /* 2 */
extern uint8_t gAmountDivision;    /* 0; 1: amounts divided by the count and by 2 */
extern uint8_t gKeepSlashLines;    /* 0 */

/* ---- Working state of one spread ---- */
extern uint8_t gSpreadPivot;       /* a pivoting spread runs */
extern uint8_t gSpreadOpen;        /* an opening spread runs (also while one is closed) */
extern uint8_t gSpreadTwoSided;    /* spreadAtSplitTwice runs */
/* The two vertices, on the part that stayed, where the last opening starts and ends (nil
   before an opening). */
extern VertexRec *gSpreadJoinStart;
extern VertexRec *gSpreadJoinEnd;

/* ---- Mode 74 ---- */
/* Menu 1008 item 14: the document drawn, selection 1 emptied, edit mode 74, the palette
   redrawn, gOffsetDist2 cleared. */
void startSlashSpread(void);
/* The mode's finishing routine: gOffsetDist2 cleared, the picks ended, the window updated. */
void endSlashSpread(void);
/* The first click of mode 74: the edge picks, dialog 443 and command 92. */
long clickSlashSpread(Point where, DPoint pt, int16_t modifiers);
/* The two picks from the first click; 0, or the beep explanation that refused them. */
short pickSpreadEdges(DPoint pt, EdgeRec **edge1, EdgeRec **edge2);
/* Dialog 443; 1 when confirmed (the settings stored). */
int runSpreadDialog(void);

/* ---- Command 92 ---- */
/* Count slashes between the two edges, amounts in model units; 1, or 0 after beep 100 (101
   when the second edge's section cannot be found) for the recorder to put the document back. */
int doSlashSpread(EdgeRec *edge1, EdgeRec *edge2, long count, double amount1, double amount2,
                  int32_t smooth1, int32_t smooth2);
int32_t slashSpreadCallback(CmdArgsRec args);

/* ---- Opening a split line ---- */
int hasSplitLine(PatRec **pat);
int spreadAtSplit(PatRec **pat);        /* gSpreadSide, not pivoting, slash-line mode 0 */
int spreadAtSplitPivot(PatRec **pat);   /* gSpreadSide, pivoting, slash-line mode 0 */
/* Side 1, then (when it recorded its ends) a split across the opening opened on side 2. */
int spreadAtSplitTwice(PatRec **pat, int32_t side);
/* Opens pat's split line; slash-line mode 1 keeps both edges of the opening as slash lines, 2
   none, 0 one (with gKeepSlashLines). The split line is used up. 1, or 0 with pat unchanged. */
int spreadPatAtSplit(PatRec **pat, int32_t side, int pivot, int32_t slashMode);
/* The opening with gOffsetDist shrinking by 0.05 after each failed try, at most 25 tries,
   never below half the typed magnitude nor to zero; gOffsetDist is put back. A success
   with a smaller amount tells the user which amount was used. 1 or 0. */
int spreadWithRetry(PatRec **pat, int32_t side, int pivot, int32_t slashMode);
/* Turns the outline vertices first .. last (and the edges between them) about pivot by
   (cosA, sinA) and then moves them by shift, with their grade rules turned in every size. */
void rotateSpreadPart(VertexRec *first, VertexRec *last, DPoint pivot, double cosA, double sinA,
                      DPoint shift);
/* The line from v1 to v2 kept as a two-point linked copy of their pattern, each end 2 cm in
   from its vertex, with copies of the vertices' grade rules; 1 or 0. */
int addSlashLine(VertexRec *v1, VertexRec *v2, int rebuildGrading);
/* Replaces the divided edge from first to last by one spline through count of its vertices;
   1 or 0 (the edge left as it was). */
int smoothSpreadEdge(VertexRec *first, VertexRec *last, long count, int zeroAmount);
/* Bounds *edge (the second edge) to the part between the horizontal (mode 1) or vertical (2)
   projections of s and e; the new vertices (nil where a projection met an end of the edge)
   and the edge between them. 1 or 0. */
int projectEdgeSection(int mode, VertexRec *s, VertexRec *e, EdgeRec **edge, VertexRec **v1,
                       VertexRec **v2);
/* The vertex where the line through p0 and p1 meets edge (split in, tolerance 0.25); nil with
   *atEnd set when that is an end of the edge, nil alone when the line misses it. */
VertexRec *projectToEdge(DPoint p0, DPoint p1, EdgeRec *edge, int *atEnd);

#endif
