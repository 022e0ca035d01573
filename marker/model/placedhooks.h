/*
 * placedhooks.h: the marker shell's services that placing pieces calls: the list services
 * (adding a piece to the lists, purging and unlinking hidden pieces, re-sorting after moves),
 * the group operations and the redraws.
 *
 * The shell sits above this folder and installs its own routines at start-up. Until then the
 * list services do what the shell's do over the document's five lists; the group operations
 * record themselves in the command trace and refuse (0); the redraws record themselves and
 * change nothing.
 *
 * Owns the hook record gPlacedHooks and its defaults.
 */
#ifndef VESTAMO_MARKER_MODEL_PLACEDHOOKS_H
#define VESTAMO_MARKER_MODEL_PLACEDHOOKS_H

struct MrkDoc;
struct PatInstance;

struct PlacedHooks {
  /* Lists 1, 2, 4 and 8 (sorted, or pushed at the heads), and list 16 when it is started;
     0 when memory is short (the piece is then in none). */
  int (*addInstanceToLists)(PatInstance **inst, int sorted, MrkDoc **doc);
  /* The hidden pieces out of the five lists, each disposed once. */
  void (*purgeHiddenInstances)(MrkDoc **doc);
  /* The hidden pieces out of the five lists, not disposed. */
  void (*unlinkHiddenInstances)(MrkDoc **doc, int flag);
  /* The four sorted lists sorted again after moves. */
  void (*resortInstanceLists)(MrkDoc **doc);
  int (*rotateGroup)(PatInstance **inst, double cosA, double sinA);
  int (*flipGroup)(PatInstance **inst, int axis);
  int (*selectGroup)(PatInstance **inst);
  int (*inSameGroup)(PatInstance **a, PatInstance **b);
  void (*redrawMarker)(MrkDoc **doc);
  void (*selectAllPieces)(MrkDoc **doc);
};

extern PlacedHooks gPlacedHooks;

#endif
