/*
 * nestversions.h: the saved-versions dialog of a marker. Every solution of a nesting run is a
 * saved version; the dialog lists them one line each, shows any of them in the marker window,
 * locks versions so that the version limit never drops them, and either stops the run
 * (dialog 421, opened by the poller while the run is held) or chooses the version that becomes
 * the marker's placement (dialog 422, the automatic-marker menu's item 16, after a run).
 *
 * Dialog 421 is shown with gAlertNoYield set, so the worker stays parked until it closes;
 * dialog 422 yields to other threads. Items: 1 OK, 2 Cancel (421: stop the run), 3 show the
 * selected version, 4 lock or unlock it, 5 and 10 frames, 11 the list.
 *
 * A version's line, in its list text (length-prefixed, the rest of the first 200 bytes spaces):
 * columns 1-10 its number, 11-27 the minutes, 28-39 the efficiency, 40-55 the length in
 * centimetres or, in a marker measured in feet, feet (blank below 0.0001), 56 "*" when locked.
 *
 * Owns these routines and gPrepareVersionArrays.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTVERSIONS_H
#define VESTAMO_MARKER_NESTING_NESTVERSIONS_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"

struct MrkDoc;
struct MrkVersionRec;

enum {
  kNestVersionsRunDialogId = 421,   /* during a run, from the poller */
  kNestVersionsDialogId = 422,      /* after a run, from the menu */
  kVersionsOK = 1,
  kVersionsCancel = 2,
  kVersionsShow = 3,
  kVersionsLock = 4,
  kVersionsFrameA = 5,
  kVersionsFrameB = 10,
  kVersionsList = 11,
  kVersionLineRoom = 200
};

/* Builds the per-section placement arrays of the marker before dialog 422 (a test may put a
   failing one in); prepareSectionArrays by default. */
extern int (*gPrepareVersionArrays)(MrkDoc **doc);

/* The version's line with the length unit of the current marker. */
void nameMarkerVersion(MrkVersionRec *v);
/* The same for a version of doc whose per-piece arrays hold pieceCount entries. */
void nameMarkerVersionOf(MrkDoc **doc, MrkVersionRec *v, int32_t pieceCount);

/* Menu item 16: 1 when dialog 422 was shown, 0 when the marker has no versions or its arrays
   could not be prepared (the placement then is as it was). */
int32_t browseVersionsCmd(void);
/* Marker > Saved Versions...: dialog 422 on the current marker's versions (browseVersionsCmd);
   a marker without any is told so (message kMsgNoSavedVersions). 1 when the dialog was shown. */
enum { kMsgNoSavedVersions = 97 };
int32_t placementVersionsCmd(void);
/* The item handler of dialogs 421 and 422 (runDialogWithProc). */
short versionsDialogProc(DialogPtr dialog);
Boolean versionsDialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
/* 1 when the list was made. */
int32_t fillVersionsList(DialogPtr dialog);
void toggleVersionLock(DialogPtr dialog);
void showSelectedVersion(DialogPtr dialog);

#endif
