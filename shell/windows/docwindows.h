/*
 * docwindows.h: the program's own windows: pattern windows from creation to disposal, their
 * places, layout, updates, activation, dragging, growing and zooming; the Windows menu and the
 * three saved-state menus; and the rule that the front pattern window's document is current.
 *
 * An own window has window kind 8 and its WindowInfoRec handle in its reference value. Pattern
 * windows (type 2) are handled here; garment (1), help (4) and table (5) windows are drawn and
 * activated by modules above the shell, reached through gWindowHooks, whose defaults validate
 * the update and change nothing else (those windows are not made without their modules).
 *
 * Windows menu (menu 15): the garment window's title is item 1 with a separator as item 2
 * while it is open; pattern windows' titles follow from item 3, newest first. Items are tied
 * to their windows by identity (a table beside the menu), not by title, so two documents of
 * the same name in different folders each keep their own item.
 *
 * Saved-state menus (29, 30, 31): the first holds the current-state item, a separator and the
 * states, newest first; the other two the states alone, newest first.
 *
 * Owns gResumeRedraw, gWindowHooks, the placement globals, the untitled count and the Windows
 * menu's table.
 */
#ifndef VESTAMO_SHELL_WINDOWS_DOCWINDOWS_H
#define VESTAMO_SHELL_WINDOWS_DOCWINDOWS_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/windows.h"
#include "patmodel/windowinfo.h"

struct ScrollInfoRec;

enum { kWindowsMenuId = 15, kStatesViewMenuId = 29, kStatesTakeMenuId = 30, kStatesRestoreMenuId = 31 };

extern unsigned char gResumeRedraw;  /* the next activation redraws the whole front window */

extern Rect gDragBounds;             /* where windows may be dragged (global) */
extern Rect gGrowLimits;             /* least height and width, most height and width */
extern Rect gWindowPlaces[3];        /* where new pattern windows open (document area, top 0) */
extern int32_t gPlaceCounts[3];      /* open pattern windows per place */
extern Rect gGarmentPlace;           /* the garment window's place */
extern short gGarmentWinWidth;       /* the garment window's width (kept in the preferences) */
extern short gGarmentWinLeft;        /*   and its screen left edge */
extern Str255 gUntitledPrefix;       /* title of new documents before their number */
extern int32_t gUntitledCount;       /* number of the next untitled document, from 1 */
/* The title of the next untitled document: the prefix and gUntitledCount (not counted on). */
void nextUntitledTitle(StringPtr title);

struct WindowHooks {
  void (*updateGarmentWindow)(WindowPtr window);
  void (*updateTableWindow)(WindowPtr window);
  void (*updateHelpWindow)(WindowPtr window);
  void (*activateGarmentList)(WindowPtr window, int active);
  void (*resizeGarmentList)(WindowPtr window, short width, short height);
  void (*activateEntryField)(WindowPtr window);
  void (*endEntryAndClearReadouts)(void);
  void (*drawReadoutFields)(WindowPtr window);
  void (*setGroupTool)(int32_t tool);
};
extern WindowHooks gWindowHooks;

/* ---- Own windows ---- */
void setWindowInfo(WindowPtr window, WindowInfoRec **info);  /* nil: not the program's own */
WindowInfoRec **getWindowInfo(WindowPtr window);              /* nil for others */
Boolean isPWindow(WindowPtr window);        /* kind 8 with a window record */
Boolean isDAWindow(WindowPtr window);       /* negative kind */
WindowPtr nextPWindow(WindowPtr window);    /* first type 2 window at or behind it */
WindowPtr nextDocWindow(WindowPtr window);  /* first type 2 or 1 window at or behind it */
Boolean isWindowOpen(WindowPtr window);

/* ---- Start-up and places ---- */
void initDocWindows(void);
void initWindowBounds(void);
void calcWindowPlaces(void);
void garmentWindowMoved(WindowPtr window);
int leastUsedPlace(void);

/* ---- Pattern windows ---- */
long newUntitledPWindow(void);               /* 1 when opened, 0 on failure */
int newPWindow(ConstStringPtr title);        /* 1 with gCurPatWindow and gCurPatDoc set; hidden */
void setupPWindowScroll(WindowPtr window);
void disposePWindow(WindowPtr window);
void layoutPWindow(WindowPtr window);
void resizePWindow(WindowPtr window, short width, short height, int update, ScrollInfoRec *info);
long restackPWindows(void);                  /* 0: nothing in the document changed */
void invalAllPWindows(int staleRegions);
void invalZoomControl(WindowPtr window);

/* ---- Window events ---- */
void updateWindowByType(WindowPtr window);
void updatePWindow(WindowPtr window, int direction);   /* 0, or 1 / 2 after a scroll */
void updatePWindowBuffered(WindowPtr window, int direction);
void drawPWindowContents(WindowPtr window, int direction, int moving, int still);
void activateWindowByType(WindowPtr window);
void deactivateWindowByType(WindowPtr window);
void dragWindowByType(WindowPtr window, const struct EventRecord *event);
void growWindowByType(WindowPtr window, const struct EventRecord *event);
void zoomWindowByType(WindowPtr window, short part, const struct EventRecord *event);

/* ---- Windows menu ---- */
MenuHandle windowsMenu(void);                /* menu 15, nil while the bar has none */
void addPWindowMenuItem(WindowPtr window);
void addGarmentWindowMenuItem(WindowPtr window);
void removeWindowMenuItem(WindowPtr window);
void removeGarmentWindowMenuItem(void);
short findWindowMenuItem(WindowPtr window);  /* 3 or more, 0 when it has none */
void checkWindowMenuItem(short item);
long doWindowsMenu(int32_t item);            /* 0: nothing in the document changed */
void selectWindowMenuItem(short item);

/* ---- Saved-state menus ---- */
void addSavedStateMenuItem(int32_t n);
long rebuildSavedStateMenus(void);           /* 0: nothing in the document changed */
void checkShownStateItem(void);


#endif
