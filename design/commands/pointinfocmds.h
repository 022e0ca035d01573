/*
 * pointinfocmds.h: the point information commands of menu 1008: a new record for the selected
 * points (item 28, command 85), editing the record of the selected point and its group (item
 * 29, command 86), copying a clicked point's record to the selected points (item 30, edit mode
 * 69, command 87) and removing the selected points' records (item 31, command 88).
 *
 * Every point of the document means every outline and split-line vertex of every pattern,
 * then every inner point. The first selected point is the first selected visible vertex, or
 * the first selected visible inner point when no vertex is selected. Points whose records share
 * a number form a group: a new record numbers from the document's point information counter
 * (nextPointInfoId, stored with the document) and its copies keep that number.
 *
 * Owns the commands, dialog 432 and the pop-up menus 134 to 136 it shows.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_POINTINFOCMDS_H
#define VESTAMO_DESIGN_COMMANDS_POINTINFOCMDS_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatRec;
struct PointInfoRec;
struct VertexRec;

enum { kPointInfoDialogId = 432, kModeCopyPointInfo = 69 };
enum { kCodeNewPointInfo = 85, kCodeEditPointInfo = 86, kCodeCopyPointInfo = 87,
       kCodeRemovePointInfo = 88 };

/* What the dialog shows and gives back. */
struct PointInfoFields {
  Str255 name;
  int32_t type;            /* 1 or 2 */
  double value1, value2;   /* type 2, centimetres */
  int32_t choice1, choice2;
};

/* ---- Commands ---- */
/* Items 28 (code 85, edit 0) and 29 (code 86, edit 1). The command result. */
long doPointInfoCmd(int32_t code, int edit);
/* The body of 85 and 86: dialog 432, then applied; 1 when something changed. */
int runPointInfoDlg(int edit);
/* The change of an accepted dialog, without the dialog. 1 when applied (also when there was no
   target: nothing changes then, as with an empty selection). */
int applyPointInfoFields(const PointInfoFields *f, int edit);
/* A value field's text as a length: a text left as shown keeps the value it was shown from
   exactly (the shown text is cut to the display's precision); 0 when it is no number. */
int pointInfoValueFromText(ConstStringPtr text, ConstStringPtr shown, double was, double *value);
void startCopyPointInfo(void);
void endCopyPointInfo(void);
long copyPointInfoFromClick(Point where, DPoint pt, int16_t modifiers);
/* The body of 88: beep 73 and 0 when no vertex and no inner point is selected. */
int removeSelPointInfo(void);

/* ---- Groups ---- */
VertexRec *firstSelPoint(void);
/* Every other selected visible point takes a copy of src's record; 1 when any did. */
int copyPointInfoToSel(VertexRec *src);
/* Every other point of src's group takes a copy of its record; 1 when any did. */
int propagatePointInfo(VertexRec *src);
/* The first selected point with a record; the other points of its group join selection 1. */
VertexRec *selectSamePointInfo(void);
/* The record takes the document's counter, which goes up by one. */
void numberPointInfoRec(PointInfoRec *info);
/* The point's record removed; 1 when it had one. */
int removePointInfo(VertexRec *v);
/* Every record of the pattern's outline and inner points freed. */
void disposeVertexInfoRecs(PatRec **pat);

#endif
