/*
 * bufdialog.h: the buffer dialog (418) for the pieces selected in the piece palette.
 *
 * The first selected piece whose outline may change is edited on a working copy of its
 * outline: a box, four sides, one distance, one distance on curved and short edges, or
 * distances by ranges of edges (the range list: from vertex, to vertex, distance). Apply stores
 * the page into the piece and previews the buffered outline; OK stores it, copies the edge
 * distances into the piece's pattern and hands the definition on to the other selected pieces;
 * Cancel puts back the definition the piece had. Ranges and edge-wise kinds are offered only
 * for a single piece.
 *
 * Pieces with a fixed outline take no buffer: error 33 when no selected piece can take one,
 * error 32 afterwards when some were passed over.
 *
 * Owns the dialog's state and gBufferSelectionHook.
 */
#ifndef VESTAMO_MARKER_APP_PREFS_BUFDIALOG_H
#define VESTAMO_MARKER_APP_PREFS_BUFDIALOG_H

#include <stdint.h>

#include "marker/app/prefs/piecebuf.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/lists.h"

struct MGarmentRec;
struct PatRec;
struct VertexRec;

enum {
  kBufferDialogId = 418,
  kErrBufferSkipped = 32,  /* list 1000 */
  kErrNoBufferPiece = 33,
  kMsgNoEdgeBuffers = 70,  /* list 1001 */
  kMaxBufferRows = 500,
  kBufferPatNoEdges = 0x10 /* a pattern attribute: its edges take no distances of their own */
};

/* One selected entry of the piece palette, in palette order. */
struct BufferSelection {
  MGarmentRec **garment;
  int32_t piece;
  uint8_t prevSelected;  /* the palette entry right before it is selected too */
};

/* The piece palette's selected entries (at most max): their count. The palette installs it;
   the default knows of none. */
extern int32_t (*gBufferSelectionHook)(BufferSelection *out, int32_t max);

struct BufferDialogState {
  MGarmentRec **garment;
  int32_t piece;
  PatRec **pat;
  VertexRec *work;  /* the working copy of the piece's outline, with its edge distances */
  uint32_t savedFlags;
  double saved[4];  /* left, right, smaller y, larger y */
  double shortLimit;
  BufferRow rows[kMaxBufferRows];
  int32_t rowCount;
  ListHandle list;
  VertexRec *preview;  /* the buffered outline shown, or nil */
  Boolean single, edgeWise, confirmed;
};
extern BufferDialogState gBufDlg;

/* The marker-menu command: 1 when confirmed. */
int doBufferDialog(void);

/* ---- The dialog's steps, on the state above ---- */
void fillBufferDialog(DialogPtr dialog);
/* Items 1 and 3: 1 stored, 0 refused (beeped). */
int storeBufferDialog(DialogPtr dialog, Boolean confirm);
/* Item 23: 1 added, 0 refused (beeped). */
int addBufferRange(DialogPtr dialog);
/* Item 24: the rows with a selected cell removed. */
void removeBufferRanges(DialogPtr dialog);
void setBufferKindItem(DialogPtr dialog, short kindItem);
/* The preview ring built again from the working copy; 0 (beeped) when it cannot be built. */
int rebuildBufferPreview(void);
void drawBufferPreview(DialogPtr dialog, short item);
Boolean bufferDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
short bufferDialogHandler(DialogPtr dialog);

#endif
