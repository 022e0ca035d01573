/*
 * toolentries.h: the handlers that the click dispatcher, the window keys and the tool cursor
 * call but that other modules own: the tools of the edit commands, the command register, the
 * snapping and keyboard entry of tracking, the palette buttons, the edit modes, digitizing and
 * the garment window.
 *
 * Those modules sit beside this folder (design/commands, design/garments) or are still to be
 * built, so the dispatcher reaches them through one table. Each entry starts with a stand-in
 * that records its call in the command trace (services/menubar/cmdtrace.h) and, where the user
 * asked for something, beeps with "not available yet"; those with a result answer "nothing
 * done" (0, or nil). The exceptions, each the honest behaviour without its owner:
 *   - snapping (with toolUsesEdgeSnap), the track constraint and the keyboard entry fields
 *     start with their own routines (snapping.h, constraints.h, entryfields.h);
 *   - isDigitizerSetUp answers 0 (no digitizer);
 *   - the palette's drawToolButton draws nothing, and cycleGroupTool remembers the group's
 *     next variant without drawing its button;
 *   - findAnchorLabelAt finds nothing;
 *   - exitEditMode clears the edit mode and answers 1 (no mode has a finishing routine yet);
 *   - setPatModTime stamps the pattern itself;
 *   - defaultSeamWidth answers 0 (no default seam width);
 *   - the arrow drag (arrowDragCallback) and the arrow-key nudge are this folder's own
 *     (seldrag.h, nudge.h).
 * The program installs the owners' routines at start-up (design/main.cpp); each owner that is
 * built later sets its own entry there. Tests replace entries to watch what the dispatcher
 * passes.
 *
 * The entries keep the names of the routines they stand for.
 *
 * Owns gToolEntries and the stand-ins.
 */
#ifndef VESTAMO_DESIGN_TOOLS_TOOLENTRIES_H
#define VESTAMO_DESIGN_TOOLS_TOOLENTRIES_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

struct EdgeRec;
struct VertexRec;
struct AnnotRec;
struct PatRec;
struct ImageObjRec;

struct ToolEntries {
  /* ---- The tools' undoable commands ----
     doRegisteredCmd (design/commands/cmdregister.h) records code in its call form with the
     register's flags and callback. */
  int32_t (*doRegisteredCmd)(int32_t code, int32_t form, CmdArgsRec args);
  CmdCallback arrowDragCallback;  /* the arrow drag that follows a construction line (no undo) */

  /* ---- The tools, each with the click's document point ----
     The content-click dispatcher's per-tool handlers are these entries, by the names in
     brackets; runToolHandler (patclick.cpp) chooses the branch by tool number. */
  long (*doInsertVertexTool)(DPoint p);           /* tools 4, 401 (insertVertexTool) */
  long (*doInsertVerticesTool)(DPoint p);         /*   with snap mode 8 (insertVerticesTool) */
  long (*doRemoveVertexTool)(DPoint p);           /*   with shift (deleteVertexTool) */
  /* 6, 601, 1201: splitToolClick, whose command runs the split-line tool */
  long (*doCuttingTool)(DPoint p, int32_t variant, int32_t code);
  long (*joinPatsTool)(int32_t tool, DPoint p);   /* 602, 603 */
  long (*doMeasureTool)(DPoint p);                /* 7: straight distance */
  long (*doMTapeTool)(DPoint p);                  /* 701: along the outline */
  long (*doMeasurePairTool)(DPoint p);            /* 702: vertex-pair records */
  long (*doTextTool)(DPoint p);                   /* 8 (textToolClick) */
  long (*doAlignVertexTool)(DPoint p, int32_t mode);  /* 9 (1), 901 (2): alignVertexPairTool */
  long (*doAlignToLineTool)(DPoint p);            /* 902 (alignVertexToLineTool) */
  long (*doPivotRotateTool)(DPoint p);            /* 10 (rotateByTwoPointsTool) */
  long (*doCenterRotateTool)(DPoint p);           /* 1001 (rotateAboutPointTool) */
  long (*doRotate90Tool)(DPoint p);               /* 1002 (rotatePatQuarterTool) */
  long (*doFlipTool)(DPoint p, int32_t mode);     /* 11 (1), 1101 (2): flipPatTool */
  long (*doMirrorTool)(DPoint p);                 /* 1102 (mirrorPatAtEdgeTool) */
  long (*doUnfoldTool)(DPoint p);                 /* 12 (unfoldPatTool) */
  /* 13, 1301, 1302: edit modes 44, 46, 45 (setEdgeSeqMode) */
  void (*startCurveCopyTool)(int32_t tool);
  void (*startEdgeChainPick)(void);               /* 14, 1401: edit mode 73 (startEdgeSeqMode) */
  long (*doEdgePickTool)(DPoint p, short modifiers);  /* then, 13 and 14: edgeSequenceTool */
  long (*doGradeHandleTool)(DPoint p);            /* 15 (addGradingTool) */

  /* ---- Edit modes, digitizing ---- */
  long (*doEditModeClick)(Point where, int32_t mode, short modifiers, int doubleClick);
  int (*exitEditMode)(void);                      /* 0 when the mode refuses to end */
  long (*digitizerClick)(int32_t how);
  int (*isDigitizerSetUp)(void);
  int (*handleDigitizerInput)(void);              /* 1 when digitizing may start */
  void (*digitizerKey)(const EventRecord *event);

  /* ---- Palette buttons ---- */
  void (*drawToolButton)(int32_t tool, int highlighted);
  /* The group's next variant remembered (the click dispatcher's cycleGroupVariant). */
  void (*cycleGroupTool)(int32_t group);
  /* The variants' strip while the button is held (popUpGroupVariants). */
  void (*popOutToolVariants)(int32_t group);
  void (*prepareTextTool)(void);
  /* An arrow tool or tool 1001 chosen while an annotation's frame is edited (mode 63): the
     mode ends and starts again with that tool. */
  void (*restartAnnotFrameEdit)(void);

  /* ---- Snapping, keyboard entry and the track constraint of tracking ---- */
  int (*snapPointToPattern)(int32_t mode, Point *window, DPoint *pt);  /* 0: drop the click */
  void (*constrainToSnapEdge)(DPoint anchor);     /* window pixels, scrolled */
  int (*applyTrackConstraint)(DPoint origin, Point mouse, Point *out, double *x, double *y);
  void (*clickEntryField)(Point where, int tracking);
  void (*commitEntryField)(void);
  int (*isEntryTyping)(void);                     /* typed characters not committed */
  int (*handleWindowToolKey)(const EventRecord *event, int flag);
  void (*showSnapValueField)(int32_t mode, int show);
  int (*toolUsesEdgeSnap)(int32_t tool);

  /* ---- The arrow tool's editors and keys ---- */
  long (*editAnnotText)(AnnotRec *annot, DPoint p);
  long (*editSelSpline)(EdgeRec *edge);
  void (*showStraightEdgeLength)(EdgeRec *edge);
  long (*startGrainLineEdit)(PatRec **pat);
  long (*doPatInfoCmd)(void);
  long (*doGradePointCmd)(VertexRec *v);
  long (*doDeleteSelection)(void);
  long (*nudgeByKey)(const EventRecord *event);
  void (*textEditKey)(short ch, short keyCode);
  void (*commitDirectionLength)(void);

  /* ---- Images: typed anchor distances ---- */
  int (*findAnchorLabelAt)(ImageObjRec *image, DPoint p);  /* anchor 1 or 2, 0 none */
  void (*startAnchorEntry)(ImageObjRec *image, int anchor);
  void (*endImagePlacement)(void);
  void (*applyAnchorDistance)(void);

  /* ---- Pattern upkeep ---- */
  void (*setPatModTime)(PatRec **pat, uint32_t time);  /* and the parent of a linked copy */

  /* ---- Ruler origin and percentage scale ---- */
  int (*trackRulerOrigin)(DPoint start);          /* 1 when the origin changed */
  int (*applyPatPercentScale)(PatRec **pat);

  /* ---- The garment window ---- */
  void (*moveGarmentRowSelection)(int down);   /* one row down (1) or up (0) */

  /* ---- What the dart, handle and walking tools read of the edit commands ---- */
  /* The default seam width in centimetres (the stand-in: 0, no default width). */
  double (*defaultSeamWidth)(void);
  /* Rebuilds the graded outlines of the current document's patterns marked stale (with force
     also of those without graded outlines yet); the stand-in records itself. */
  void (*refreshMarkedGradedBounds)(int force);
  /* The graded copies of v follow its kind and direction point (the stand-in records itself). */
  void (*drawVertexGradeMarks)(VertexRec *v);
};

extern ToolEntries gToolEntries;

/* Every entry back to its stand-in (tests). */
void resetToolEntries(void);

#endif
