/*
 * mrkmenus.h: marker's menu rules and command dispatch. The menus themselves are the shared
 * table of services/menubar (loaded in marker's form by setupMenuBar); this file decides, before
 * each menu use, which items are enabled, checked and how they read, and routes a choice to the
 * handler of its menu.
 *
 * The enabling works in two steps so that it can be checked state by state: readMrkMenuState
 * takes the facts the rules need from the front window and the current marker, and
 * applyMrkMenuState sets every item from such a snapshot. adjustMrkMenus does both.
 *
 * The modules install their commands in gMrkCmdHooks, one link of a chain each; a name that
 * no link takes is recorded and reported as an internal message. Every command a choice
 * reaches records itself in the command trace.
 *
 * Owns gMrkMenus (the names of the marker entries of gMenus), MrkMenuState, gMrkMenuHooks and
 * gMrkCmdHooks.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKMENUS_H
#define VESTAMO_MARKER_APP_SHELL_MRKMENUS_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/windows.h"

struct MrkDoc;

enum {
  kMrkAppleMenu = 1001, kMrkFileMenu = 1002, kMrkEditMenu = 1003, kMrkMarkerMenu = 1004,
  kMrkPieceMenu = 1005, kMrkViewMenu = 1006, kMrkOutputMenu = 1007, kMrkNestMenu = 1008,
  kMrkWindowListMenu = 11, kMrkPrefsMenu = 12, kMrkUnitsMenu = 13
};

/* The marker's eleven menus, in the order 1001 to 1008, 11, 12, 13. */
#define gMrkMenus (gMenus)

/* Option word bits the menus read or set. */
enum {
  kMrkOptFilled = 0x2, kMrkOptGrain = 0x40, kMrkOptSizeNames = 0x80, kMrkOptEndLineOff = 0x100,
  kMrkOptMatchAllowed = 0x200, kMrkOptDrill = 0x1000, kMrkOptTranslucent = 0x4000,
  kMrkOptInternal = 0x8000, kMrkOptPieceNumbers = 0x10000, kMrkOptPlain = 0x20000,
  kMrkOptFlaggedLine = 0x80000, kMrkOptGuidesLocked = 0x100000, kMrkOptGuideTexts = 0x400000,
  kMrkOptDirection = 0x1000000, kMrkOptSecondLabel = 0x2000000
};

/* Window kinds as the rules see them. */
enum { kMrkKindDeskAcc = -1, kMrkKindNone = 0, kMrkKindMarker = 1, kMrkKindTable = 2,
       kMrkKindOther = 3, kMrkKindJob = 5 };

/* Selection kinds: nothing, one placed piece, one guide line, several items. */
enum { kMrkSelNone = 0, kMrkSelOnePiece = 11, kMrkSelOneGuide = 12, kMrkSelSeveral = -1 };

/* The facts the enabling rules read. */
struct MrkMenuState {
  int allDimmed;         /* table window open, mouse tracked, or a value typed */
  int kind;              /* of the front window */
  int markerWindowExists;
  int busy;              /* nested now, or a job for it waits */
  int jobWaitsOrRuns;    /* any job of the list waits or runs */
  int visiblePieces;
  int selKind, selCount, selSecond;
  int selectedPlaced;    /* placed pieces among the selection */
  int firstOrient;       /* orientation code of the first selected placed piece */
  int groupBelongs;      /* the selected pieces all belong together */
  int pieceEntries, garments, flaggedGarments, paletteEntries, versions;
  int undoKind;
  uint32_t options;
  int paletteMode, paletteAllows;
  int changed, untitled;
  int guideCount, markedGuides;
  int foldingSet, pairingTwo, altWidths;
  int jobsEmpty, queueFlag, serverFolder;
  int guidesShown;       /* flag 0x04 of the marker's state */
  int matchMode, bumpMode;
  int metric;
};

/* Entry points of modules above the shell or not built yet. Defaults: none of those windows
   or jobs exist. */
struct MrkMenuHooks {
  int (*windowKind)(WindowPtr window);  /* default: 1 when gMrkAppHooks.frontMarker has one */
  int (*tableOpen)(void);
  int (*tracking)(void);
  int (*valueEntryMode)(MrkDoc **doc);  /* the marker's mode word; 54 while a value is typed */
  int (*jobListEmpty)(void);
  int (*queueFlag)(void);
  int (*serverFolderSet)(void);
  int (*paletteMode)(MrkDoc **doc);
  int (*paletteAllows)(MrkDoc **doc);
  void (*fillSelection)(MrkDoc **doc, MrkMenuState *state);  /* selection facts */
  void (*eraseMeasureLine)(MrkDoc **doc);
  void (*setMarkerDirty)(WindowPtr window);
  int (*deskAccEdit)(short editCmd);    /* 1 when a desk accessory took the edit command */
  /* An item of the window list chosen (the marker windows install theirs; default: recorded). */
  void (*selectWindowListItem)(short item);
  /* A job of the list is queued or running (finished jobs do not count); default: none. */
  int (*jobWaitsOrRuns)(void);
};
extern MrkMenuHooks gMrkMenuHooks;

/* One routine for every command, a chain of the modules' links; its end records a name no link
   took and reports it as an internal message. Answers nonzero when the marker changed. */
struct MrkCmdHooks {
  long (*run)(const char *zName, int32_t arg);
};
extern MrkCmdHooks gMrkCmdHooks;

void readMrkMenuState(MrkMenuState *state);
void applyMrkMenuState(const MrkMenuState *state);
void adjustMrkMenus(void);
void disableAllMenus(void);

long doMrkMenuChoice(long choice, Boolean fromKey);
long doMenuCommand(short menu, short item);
long doMrkMenuKey(const EventRecord *event);
/* A command key pressed with Shift: the marker's fixed key table (Save As, Close All, Plot Front
   Marker, Saved Versions, Rotate Garment, Lock Guide Lines, Marker Information, Check
   Placement by S W P V R L I C), "," and "." one zoom step out and in. 1 when the key ran a
   command, 0 when it names none or its item is dimmed. */
long menuKeyTable(const EventRecord *event);

void installMrkMenus(void);  /* adjustMrkMenus and the two dispatchers into gMenuHooks */

#endif
