/*
 * mrkfilecmds.h: the marker file commands of the File menu (Open, Save, Save As, Revert, Close
 * and Close All) and the routines that open or save a marker file by location for the rest of
 * the program (the nesting driver's alternative widths among them).
 *
 * One marker per marker window. While a marker is open its file stays open for reading and
 * writing: the reference is in the fileRef of the FileInfo at the start of its MrkPatDoc
 * (0 when none is held). Revert reads through it; Save and Save As replace the file through a
 * temporary file (storage/files/docfiles.h) and keep the new reference. A marker whose FileInfo
 * has directory id 0 is untitled. The unsaved-changes mark is kMrkStateDirty of its state
 * record.
 *
 * The marker windows are the marker shell's and the job checks the nesting driver's; both sit
 * above or beside this folder's callers, so they are reached through gMrkWindowServices and
 * gMrkJobServices below. Their defaults claim nothing: no marker window can be made (so
 * nothing is opened), set-up and redraws do nothing, no job holds a marker (a close goes on).
 *
 * installMarkerFileCmds puts the commands into the marker shell's hooks (the File menu's
 * command names, the open by path, close all at quit, the idle autosave) and into the
 * document commands' marker forms (storage/commands/doccommands.h).
 *
 * Results: 1 done, 0 not (after a message, or because the user cancelled).
 */
#ifndef VESTAMO_MARKER_FILES_MRKFILECMDS_H
#define VESTAMO_MARKER_FILES_MRKFILECMDS_H

#include "patmodel/docfileinfo.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;

enum {
  kMrkMsgAlreadyOpen = 42,     /* string list 1001: the marker is open in a window already */
  kMrkAskRevert = 2,           /* string list 1001 */
  kMrkFileKind = 2,            /* the file layer's and the file dialogs' marker kind */
  kMrkSaveAlertId = 501        /* ^0 the window's title: Save, Cancel, Don't Save */
};

struct MrkWindowServices {
  /* A new hidden marker window with an empty title showing a new empty marker, which is made
     current (gCurMarker, gMarkerWindow); nil when none can be made (nothing left behind). */
  WindowPtr (*newMarkerWindow)(void);
  /* The window and the marker it shows, disposed. */
  void (*disposeMarkerWindow)(WindowPtr window);
  /* The window shows doc from now on; the marker it showed is the caller's. */
  void (*setWindowMarker)(WindowPtr window, MrkDoc **doc);
  /* Lays out a marker window just read: panes, piece palette, rulers, drawing buffers. */
  void (*layoutMarkerWindow)(WindowPtr window);
  /* Orders the palette pieces of every garment entry. */
  void (*orderPalettePieces)(MrkDoc **doc);
  /* Hands a marker read from a file of that version to the outline working tool. */
  void (*afterReadWorkTool)(MrkDoc **doc, long fileVersion);
  void (*setupScrollBars)(WindowPtr window);
  void (*addWindowMenuItem)(WindowPtr window);
  void (*removeWindowMenuItem)(WindowPtr window);
  /* The whole window drawn again with all its layers (later, or at once). */
  void (*invalMarkerWindow)(WindowPtr window);
  void (*redrawMarkerWindow)(WindowPtr window);
  /* The view settings of from's state record into to's (and the program's current view). */
  void (*copyViewSettings)(MrkDoc **from, MrkDoc **to);
};
extern MrkWindowServices gMrkWindowServices;

struct MrkJobServices {
  /* A queued or running job of the marker asks its own question: 0 when the user cancelled
     the close there. Default 1. */
  int (*confirmCloseWithJobs)(MrkDoc **doc);
  /* The queued jobs of the marker taken off the queue. Default nothing. */
  void (*removeJobsOfMarker)(MrkDoc **doc);
};
extern MrkJobServices gMrkJobServices;

/* ---- The File menu ---- */
long openMarkerCmd(void);
long saveMarkerCmd(WindowPtr window);          /* the marker form of savePatternCmd */
long saveMarkerAsCmd(WindowPtr window);
long revertMarkerCmd(WindowPtr window);
int closeMarkerWindow(WindowPtr window);
/* From the back of the window list up to and with front; stops at the first cancelled close. */
int closeAllMrkWindows(WindowPtr front);
/* The close of one window, whatever kind it is: 1 closed (or not the program's own). */
int closeWindowCmd(WindowPtr window);

/* ---- By location ---- */
/* Opens the marker file in a new window (hidden): 1 when open. info is the file's location;
   its fileRef becomes the held reference. */
int openMarkerDoc(ConstStringPtr name, short vol, long dirID, FileInfo *info);
/* The marker window whose marker lives at that location (or is that file on disk), searched
   from the front; nil when none. */
WindowPtr findMarkerFileWindow(const FileInfo *info);
int isMarkerUntitled(MrkDoc **doc);
/* Writes the current marker into a new file of that name in the folder of info, which stays
   the marker's own location; the file is not kept open. */
int saveMarkerCopy(const FileInfo *info, ConstStringPtr name);
/* Writes the marker doc into the file of that name, made or replaced only once it is complete
   (through a temporary file); the marker's own location and held file stay as they are. 1, or
   0 after the error was shown. */
int writeMarkerFileAt(MrkDoc **doc, ConstStringPtr name, short vol, long dirID);
/* Opens the marker file of that name in the folder of info in a new window. */
int openMarkerInFolder(const FileInfo *info, ConstStringPtr name);

/* ---- Automatic saving ---- */
/* Writes the marker into its autosave file beside its own (quietly): 1 when written. */
int autosaveMarker(MrkDoc **doc);

/* An untitled marker written into the folder of kept untitled documents under its window's
   title (autosave.h): 1 when written; 0 also for a marker with a file. */
int keepUntitledMarker(MrkDoc **doc, WindowPtr window);
/* The kept untitled markers offered back, each Recovered one opened in a window of its own
   as an untitled, changed marker; the number opened. */
int offerKeptMarkers(void);

int isMarkerDirty(MrkDoc **doc);
void clearMarkerDirty(MrkDoc **doc);

void installMarkerFileCmds(void);

#endif
