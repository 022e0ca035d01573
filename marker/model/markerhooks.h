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
#include "platform/toolbox/windows.h"

struct MrkDoc;
struct MPieceRec;
struct MrkPatDoc;
struct MrkOutputSettingsRec;
struct PieceOutlineRec;
struct PlotConfig;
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

  /* The selection and redraw services the guide lines call. The defaults keep the counts and
     bits the model relies on and record the rest in the command trace (cmdtrace.h). */
  /* The selection summary from the two counts. Default: recorded. */
  void (*setSelectionKind)(int32_t selectedPieces, int32_t selectedLines);
  /* Clears the selected bit (flag nonzero, the counts then 0) or the marked bit of every piece
     and guide line of the current marker. Default: does that, and records it. */
  void (*clearAllSelection)(int flag);
  /* The same for the guide lines alone. Default: does that, and records it. */
  void (*clearLineSelection)(int flag);
  /* The selection's screen area marked for redraw. Default: recorded. */
  void (*invalSelection)(MrkDoc **doc);
  void (*invalStatusStrip)(WindowPtr window);   /* default: recorded */
  void (*invalMarkerEnd)(WindowPtr window);     /* default: recorded */
  /* Each piece's and guide line's selected bit copied to its marked bit. Default: does that. */
  void (*markSelection)(void);
  /* The move of the selection recorded as the undoable last command. Default: the state
     record's undo becomes that move (kind 2), and it is recorded. */
  void (*recordMoveUndo)(double dx, double dy);
  /* The front-most window that shows the marker; nil (the default) when there is none. */
  WindowPtr (*findMarkerWindow)(MrkDoc **doc);
  /* The marker pane of the window marked for redraw. Default: recorded. */
  void (*invalMarkerContent)(WindowPtr window);
  /* The section spacing of the marker's output settings (the margin of its split marks), in
     centimetres. Default: 0. */
  double (*sectionSpacing)(MrkDoc **doc);
  /* Frees the document's piece palette entries (what each entry owns, then the array) and
     clears the array and its count; called by disposeMarkerDoc. Default: frees the array. */
  void (*disposePaletteEntries)(MrkDoc **doc);
  /* The marker's output settings record with its plot options behind it (plotOptionsOf), made
     with the plot defaults on first use; nil without a marker or when memory is short.
     Default: the record alone (markerOutputRec), without options. */
  PlotConfig **(*markerPlotConfig)(MrkDoc **doc);
};

extern MrkShellHooks gMrkShellHooks;

/* The marker shell's selection and undo services that the model's editing calls (the bump, the
   checks, the disposal of a document). Defaults: the selection stays, the last move is the one
   the default recorder kept in the state record (else (0, 0)) and a document's undo record owns
   nothing. */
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
