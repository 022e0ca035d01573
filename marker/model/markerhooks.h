/*
 * markerhooks.h: the services of the marker shell and of the marker's files and output that the
 * marker model calls. Those folders sit above this one, so they install their routines here at
 * start-up; until they do, each hook has an honest default that changes nothing and claims
 * nothing.
 *
 * Owns the hook record gMrkShellHooks and its defaults.
 */
#ifndef VESTAMO_MARKER_MODEL_MARKERHOOKS_H
#define VESTAMO_MARKER_MODEL_MARKERHOOKS_H

#include <stdint.h>

#include "platform/toolbox/controls.h"
#include "platform/toolbox/types.h"

struct MrkDoc;
struct MPieceRec;
struct MrkPatDoc;
struct MrkOutputSettingsRec;
struct PieceOutlineRec;
struct PiecePolyRec;

struct MrkShellHooks {
  /* The scale at which the current marker fits its window. The default has none and answers
     NaN, so the fabric-width scale holds. */
  double (*markerFitScale)(void);
  /* Sets the scroll bar's range for the scale. Default: nothing (no window). */
  void (*setScrollRangeForScale)(ControlHandle bar, double scale);
  /* The title of the marker window into title; 0 when there is no marker window (the
     default). */
  int (*markerWindowTitle)(StringPtr title);
  /* The palette image of the entry (a region), built after the previous entry's image; nil when
     the palette shows none (the default). */
  RgnHandle (*makePalettePieceImage)(MPieceRec **entry, RgnHandle previous, MrkDoc **doc);
  /* Redraws the entry's cell of the piece palette. Default: nothing (no palette). */
  void (*redrawPaletteEntry)(MPieceRec **entry);
  /* Fills the output settings of a new header with the default plot and cut settings. Default:
     the settings stay cleared. */
  void (*initMarkerOutputSettings)(MrkPatDoc **header, MrkOutputSettingsRec **settings);
  /* The record's inner points strictly inside the polygon into new list A, the others into new
     list B (nil for an empty list); 1, or 0 with both lists nil after the memory manager's
     error was reported. The default does exactly that with the ray inside test. */
  int (*splitInnerPointsByPoly)(PieceOutlineRec **rec, int32_t *countA, Handle *listA,
                                int32_t *countB, Handle *listB, const PiecePolyRec *poly);
};

extern MrkShellHooks gMrkShellHooks;

/* The marker shell's selection and undo services that the model's editing calls (the bump, the
   checks, the disposal of a document). Defaults: the selection stays, the last move is (0, 0)
   and a document's undo record owns nothing. */
struct MrkEditHooks {
  /* Clears the selected bit (sel nonzero, the piece count then 0) or the marked bit of every
     placed piece of the current marker. */
  void (*clearPieceSelection)(int sel);
  /* The vector of the last recorded move, or (0, 0). */
  void (*lastUndoMove)(double *dx, double *dy);
  /* Frees what the document's undo record owns, before the document goes. */
  void (*releaseMarkerUndo)(MrkDoc **doc);
};

extern MrkEditHooks gMrkEditHooks;

#endif
