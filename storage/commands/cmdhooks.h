/*
 * cmdhooks.h: the services of the layers above storage that the document commands call: the
 * pattern windows (shell/windows), the garment window and its article list (design/garments),
 * and the tools' edit modes and digitizing (design/tools).
 *
 * Those layers sit above the commands, so the commands reach them through this table, which the
 * program fills at start-up. Every entry starts with a safe default that does what the program
 * can do without the service:
 *   - windowInfo: nil (no window is one of the program's own), so nothing is closed or saved;
 *   - newPWindow, newGarmentWindow: 0 (no window can be made), so nothing is opened;
 *   - disposing, set-up, menu items, list rows and redraws: nothing;
 *   - exitEditMode, endTool, returnToArrowTool: nothing;
 *   - confirmDigitizingClose: 1 (nothing is being digitized, closing may go on);
 *   - digitizerKeepsInput: 0 (no digitizer input is waiting);
 *   - removeExtraInterPts: 1 (nothing to clean up);
 *   - removePatFromGarment: 0 (no row can be removed);
 *   - patDocSaved: nothing (no garment keeps track of its documents).
 *
 * Owns gDocCmdHooks.
 */
#ifndef VESTAMO_STORAGE_COMMANDS_CMDHOOKS_H
#define VESTAMO_STORAGE_COMMANDS_CMDHOOKS_H

#include <stdint.h>

#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

struct PatDoc;
struct WindowInfoRec;
struct GarmentRec;
struct SizeListRec;

struct DocCmdHooks {
  /* ---- Pattern windows ---- */
  WindowInfoRec **(*windowInfo)(WindowPtr window);   /* nil for windows not the program's own */
  int (*newPWindow)(ConstStringPtr title);           /* 1 with gCurPatWindow and gCurPatDoc */
  long (*newUntitledPWindow)(void);
  void (*disposePWindow)(WindowPtr window);
  void (*setupPWindowScroll)(WindowPtr window);
  void (*setupPWindowRulers)(WindowPtr window);
  void (*newWindowBuffers)(WindowPtr window);
  void (*addPWindowMenuItem)(WindowPtr window);
  void (*removeWindowMenuItem)(WindowPtr window);
  void (*addGarmentWindowMenuItem)(WindowPtr window, ConstStringPtr title);
  void (*redrawPWindow)(WindowPtr window);           /* the whole window drawn again */
  void (*addPWindowTooltips)(WindowPtr window);      /* the tips of the window's document */

  /* ---- Tools and edit modes of the current document ---- */
  void (*exitEditMode)(void);
  int (*confirmDigitizingClose)(void);               /* 0 keeps the window open */
  int (*digitizerKeepsInput)(void);                  /* handleDigitizerInput's answer */
  void (*returnToArrowTool)(void);
  void (*endTool)(void);                             /* before a modified window closes */
  int (*removeExtraInterPts)(PatDoc **doc);          /* 0 when it failed */

  /* ---- The garment window and its article list ---- */
  int (*newGarmentWindow)(ConstStringPtr name);      /* with a new default gCurGarment */
  void (*disposeGarmentWindow)(void);                /* the window and gCurGarment */
  void (*fillGarmentList)(void);
  void (*refreshGarmentList)(void);
  void (*redrawGarmentList)(void);
  short (*findGarmentListRow)(const char *name);     /* row from 0, -1 when none */
  void (*addGarmentListRow)(int32_t number, const char *name);
  short (*getSelGarmentRow)(void);                   /* -1 when none is selected */
  void (*getGarmentListRowText)(short row, char *text, int cap);
  void (*clearGarmentListRow)(short row);
  void (*insertGarmentListRow)(short row, int32_t number, const char *name);
  void (*deleteGarmentListRow)(short row);
  void (*selectGarmentRow)(short row);
  int (*removePatFromGarment)(const char *name, short row);
  void (*showSizeMismatch)(int reason, GarmentRec **src, short msgNumber);
  /* After a pattern document was written to its file (Save, Save As, the save question). */
  void (*patDocSaved)(PatDoc **doc);
};

extern DocCmdHooks gDocCmdHooks;

/* The document of a pattern window (type 2 or 3), nil for every other window. */
PatDoc **docOfPWindow(WindowPtr window);
/* The window type of one of the program's own windows, 0 for others. */
int ownWindowType(WindowPtr window);

#endif
