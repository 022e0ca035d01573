/*
 * guidelines.h: the marker's guide lines, straight reference lines over the whole marker, either
 * across the fabric (a fixed-x line) or along it (a fixed-y line, flag kGuideAlong). The marker
 * maker lines pieces up with them; a line in the way stops a bumped piece like a wall; the end
 * line (kGuideEnd) marks where the usable marker ends; split lines (kGuideSplit) divide a long
 * marker into sections (sections.h).
 *
 * The list is the document's guides, newest first; a line is a cleared handle. Deleting only
 * sets kGuideHidden, so that undo can clear it again: a deleted line is invisible to every test
 * here and is freed by the next purge. The end line is always live. The state record counts the
 * selected lines (selectedGuides, equal to the lines with kGuideSelected); every change of the
 * count is reported to the shell through setSelectionKind (markerhooks.h).
 *
 * Screen pixels of a position: position x the state record's scale, to the nearest integer
 * (halves away from zero). Redraw strips are window pixels, offset by minus the marker pane's
 * origin and marked in the marker window's drawing layers.
 *
 * Routines without a document work on the current marker (gCurMarker), which must exist.
 * Interactive refusals beep once and change nothing.
 *
 * Owns the guide line operations, the end line and gGroupFillBumping. The record and its other
 * flag bits are mrkdoc.h's; the dialog of a new line is guidedialog.h's, the sections
 * sections.h's.
 */
#ifndef VESTAMO_MARKER_MODEL_GUIDELINES_H
#define VESTAMO_MARKER_MODEL_GUIDELINES_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "marker/model/mrkdoc.h"
#include "platform/toolbox/types.h"

struct PatInstance;

/* The end line's bit of GuideLineRec.flags (the others are in mrkdoc.h). */
enum { kGuideEnd = 0x20 };
/* Bits of MrkOptionRec.flags the guide lines use. */
enum { kMrkOptEndLine = 0x100, kMrkOptGuideLabels = 0x400000 };

/* Raised by the group fill while it bumps its copies: guide lines then stop no piece. */
extern uint8_t gGroupFillBumping;

typedef void (*GuideLineProcPtr)(GuideLineRec **line, MrkDoc **doc);

/* ---- Records and list ---- */
/* A selected line at the point's y (fixedY) or x; nil when memory is short. */
GuideLineRec **newGuideLine(DPoint pt, int fixedY);
/* Pushes the line at the head of the list (addGuideLine, mrkdoc.h); a selected line raises
   the selected-line count. */
void addGuideLineCounted(GuideLineRec **line, MrkDoc **doc);
void freeGuideLine(GuideLineRec **line);             /* nil accepted */
void freeGuideLineList(GuideLineRec **line);         /* the line and every line after it */
GuideLineRec **getNextGuideLine(GuideLineRec **line);
/* Unlinks and frees the line after it; answers the line. */
GuideLineRec **deleteNextGuideLine(GuideLineRec **line);
GuideLineRec **freeGuideLineGetNext(GuideLineRec **line);
/* Frees every line that is not live; the others keep their order. */
void purgeDeletedGuideLines(MrkDoc **doc);
/* A new list of the same lines (position, orientation, flags without the selected bit); the
   document's own list and count are left as they are. Nil when the list is empty or memory is
   short (then nothing of the copy is left). */
GuideLineRec **copyGuideLineList(MrkDoc **doc, GuideLineRec **list);
void forEachSelectedGuideLine(GuideLineProcPtr routine, MrkDoc **doc);
void forEachUnselectedGuideLine(GuideLineProcPtr routine, MrkDoc **doc);
void forEachGuideLine(GuideLineProcPtr routine, MrkDoc **doc);

/* ---- Flags ---- */
/* which nonzero: the selected bit, else the marked bit. */
bool guideLineHasMark(GuideLineRec **line, int which);
void setGuideLineMark(GuideLineRec **line, int which);
void clearGuideLineMark(GuideLineRec **line, int which);
bool isGuideLineLive(GuideLineRec **line);
bool isGuideLineSelectedLive(GuideLineRec **line);
bool isGuideLineUnselectedLive(GuideLineRec **line);
void copySelectionToMark(GuideLineRec **line);
/* The marked bit becomes the selected bit, the count following. */
void commitGuideLineMark(GuideLineRec **line, MrkDoc **doc);
/* Selects or deselects one line, keeping the count. */
void selectGuideLine(GuideLineRec **line, MrkDoc **doc, int on);
/* Every selected line deleted (or undeleted), its strip redrawn. */
void setSelectedGuideLinesDeleted(int deleted);
/* Every line deleted and deselected; the count 0. */
void clearAllGuideLines(void);

/* ---- Geometry and tests ---- */
/* Live and nearer than six pixels (strictly). */
bool hitGuideLine(double x, double y, GuideLineRec **line);
/* Strictly inside the rectangle across the line. */
bool guideLineInRect(GuideLineRec **line, double left, double top, double right, double bottom);
void moveGuideLine(GuideLineRec **line, double dx, double dy);
void moveSelectedGuideLines(double dx, double dy);
/* Widens the box by the selected live lines (an end line by its position + 1). */
void selectedGuideLinesBounds(double *left, double *top, double *right, double *bottom);
/* With alongX false every fixed-y line of the list goes to 2 cy - its position, with alongX
   true every fixed-x line to 2 cx - its position. */
void mirrorGuideLines(GuideLineRec **list, double cx, double cy, int alongX);

/* ---- Redraw strips (mode: 1 base layer, 2 overlay, 3 both) ---- */
void invalGuideLine(GuideLineRec **line, MrkDoc **doc);
void invalAllGuideLines(int32_t originH, int32_t originV, int mode);
void invalSelectedGuideLines(int32_t originH, int32_t originV, int mode);

/* ---- Commands ---- */
/* A new selected line at the window point (split: a split line); always 1. */
int createGuideLineAt(Point pt, int fixedY, int split);
void toggleShowGuideLines(void);
void toggleGuideLineLabels(void);
/* The end line on (a fixed-x line at the marker length) or off (deleted and purged); 1. */
int setEndLine(int on);
GuideLineRec **findEndLine(void);
GuideLineRec **firstSelectedGuideLine(void);
/* The end line's position when it is on, else the marker length. */
double markerUsedLength(void);
/* The used length and the used area less the pieces lying beyond the end line. */
void usedLengthAndArea(double *length, double *area, MrkDoc **doc);

/* ---- Bumping lines, and lines as obstacles ---- */
/* The gap from the line to the side of the piece that faces it in the direction. */
double gapToGuideLine(GuideLineRec **line, PatInstance **piece, int dir);
/* The move that brings the line to the first piece in the direction; false (dist 0) when none. */
bool guideLineBumpDistance(int dir, GuideLineRec **line, double *dist, DPoint *move);
/* The smallest such move of the selected live lines of the direction's axis; false (beeping
   when asked) when a line has no piece in its way or no line can move. */
bool guideLinesBumpMove(int dir, DPoint *move, int beep);
/* Bumps the selected lines as one undo step; false after a beep when they cannot move. */
bool bumpSelectedGuideLines(int dir);
/* The nearest unselected live line across the piece's way, inside the fabric; nil. */
GuideLineRec **guideLineInWay(int dir, PatInstance **piece);
/* With a line in the way whose distance is below limit (or limit -1): the move to it and the
   new limit. False with no line, or while the group fill bumps. */
bool guideLineGap(int dir, PatInstance **piece, double *limit, DPoint *move);

#endif
