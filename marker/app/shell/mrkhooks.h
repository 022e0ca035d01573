/*
 * mrkhooks.h: the services of the marker's upper folders that its shell calls: the marker file
 * commands (open, close, automatic save), the marker windows and the nesting driver. Those
 * folders sit above the shell or are not written yet, so they install their routines here at
 * start-up; until they do, each entry has an honest default that claims nothing:
 *   - openMarkerDoc records the file it was asked for (mrkOpenLogCount, mrkOpenLogAt) and opens
 *     nothing (0);
 *   - isMarkerFileOpen: no marker window, so no file is open;
 *   - closeAllMrkWindows: nothing to close, so closing succeeds;
 *   - newUntitledMrkWindow: no window is made;
 *   - frontMarker: no window is a marker window (nil);
 *   - updateCursorReadout: nothing to draw;
 *   - markerNeedsAutosave: the marker's own changed flag (kMrkStateDirty);
 *   - autosaveMarker records the call (gMrkAutosaveCount) and writes nothing (0);
 *   - pollNestJobs, yieldThreads: no jobs, no other thread;
 *   - confirmQuitNesting: no job runs, so quitting is allowed (1);
 *   - isMarkerBusy: the marker's own busy byte, which only the nesting driver sets;
 *   - findQueuedNestJob: no job is queued (0);
 *   - readNestSettingsFile: nothing read;
 *   - keepUntitledMarker: nothing kept (0); offerKeptMarkers: nothing offered (0).
 *
 * Owns gMrkAppHooks, gMarkerWindow, the open log and gMrkAutosaveCount.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKHOOKS_H
#define VESTAMO_MARKER_APP_SHELL_MRKHOOKS_H

#include "patmodel/docfileinfo.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;

struct MrkAppHooks {
  int (*openMarkerDoc)(const FileInfo *info);     /* 1 when a marker window shows the file */
  int (*isMarkerFileOpen)(const FileInfo *info);
  int (*closeAllMrkWindows)(WindowPtr from);      /* 0 when the user cancelled a save question */
  void (*newUntitledMrkWindow)(void);
  MrkDoc **(*frontMarker)(WindowPtr window);      /* the marker of a marker window, else nil */
  void (*updateCursorReadout)(WindowPtr window);
  int (*markerNeedsAutosave)(MrkDoc **doc);
  int (*autosaveMarker)(MrkDoc **doc);            /* 1 when the file was written */
  void (*pollNestJobs)(const EventRecord *event);
  void (*yieldThreads)(void);
  int (*confirmQuitNesting)(int mayStop);         /* 0: quitting refused */
  int (*isMarkerBusy)(MrkDoc **doc);
  int (*findQueuedNestJob)(MrkDoc **doc);         /* nonzero when a job for it waits */
  void (*readNestSettingsFile)(void);
  /* An untitled marker written into the folder of kept untitled documents (autosave.h) at a
     termination request: 1 when written. */
  int (*keepUntitledMarker)(MrkDoc **doc, WindowPtr window);
  /* At start: the kept untitled markers offered back; the number opened. */
  int (*offerKeptMarkers)(void);
};

extern MrkAppHooks gMrkAppHooks;

extern WindowPtr gMarkerWindow;  /* the current marker window; nil while there is none */

/* Asks whether the marker's saved placement versions may be discarded before its garments or
   quantities change: 1 to go on. The nesting driver installs its question; the default asks
   nothing for a marker without versions and refuses (with an internal message) for one with
   versions. */
extern int (*gConfirmDiscardVersionsHook)(struct MrkDoc **doc);

/* Warns when the source files of a marker just shown changed (mrksources.h). The transfer
   commands install their check; the default clears the check-pending bit and shows nothing. */
extern void (*gWarnSourcesChangedHook)(struct MrkDoc **doc);

/* Points the nesting job of a marker rebuilt from its sources at the new document before the
   old one is disposed. The nesting driver installs it; the default counts the call
   (gRetargetNestJobCount) and, with no driver to hold jobs, has nothing to point elsewhere. */
extern void (*gRetargetNestJobHook)(struct MrkDoc **from, struct MrkDoc **to);
extern long gRetargetNestJobCount;

/* What the default openMarkerDoc was asked to open, the latest kMrkOpenLogKept of them. */
enum { kMrkOpenLogKept = 16 };
long mrkOpenLogCount(void);
const FileInfo *mrkOpenLogAt(long index);  /* 0 is the first asked; nil when not kept */
void mrkOpenLogClear(void);

extern long gMrkAutosaveCount;  /* calls of the default autosaveMarker */

#endif
