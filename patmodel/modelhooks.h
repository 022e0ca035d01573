/*
 * modelhooks.h: the services the pattern model calls whose owners sit in higher layers.
 *
 * Each is a function pointer whose default is exact while its owner is not linked in; each
 * program installs the owners' routines once, at start (design/main.cpp, marker/main.cpp).
 *
 * Owns the pointers and their defaults.
 */
#ifndef VESTAMO_PATMODEL_MODELHOOKS_H
#define VESTAMO_PATMODEL_MODELHOOKS_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct PatRec;
struct PatDoc;
struct ImageObjRec;

/* Erases pat's graded outlines from the current pattern window (the drawing module,
   output/draw). Default: nothing, since without the drawing module none is on screen. */
extern void (*gEraseGradedOutlinesHook)(PatRec **pat);

/* Moves the hidden twin patterns of pat's import by (dx, dy) (the importers, design/exchange).
   Default: nothing, since without the importers no pattern has twins. */
extern void (*gMoveHiddenTwinPatsHook)(PatRec **pat, double dx, double dy);

/* Invalidates pat's area in the current pattern window (the views, shell/views). Default:
   nothing, since without the views no window shows it. */
extern void (*gInvalPatHook)(PatRec **pat);

/* Asks for the whole window to be erased at its next update (the views). Default: nothing. */
extern void (*gEraseOnUpdateHook)(void);

/* Deselects the linked copies, annotations and images of the selected patterns (the tools,
   design/tools). Default: nothing, since without the tools nothing selects attachments. */
extern void (*gDeselectAttachmentsOfSelHook)(void);

/* 1 when an outline edge of pat is in the user's selection (the tools). Default: the edges'
   selection flags. */
extern int (*gPatHasSelectedEdgeHook)(PatRec **pat);

/* Asks the user, before alternate grading is switched off, whether to keep the current rules
   or set 1's (the document storage's question, storage/commands/altgradeask.h): 0 for cancel,
   else 1 with gKeepSet1OnDisable set as chosen. Default: 0, since without the question nobody
   has agreed to drop a grade set. */
extern int (*gAskAltGradingDisableHook)(void);

/* The selection changed: the selection summary is stale (the tools' invalSelSummary). Default:
   nothing, since without the tools no summary is kept. */
extern void (*gSelectionChangedHook)(void);

/* The current document changed as a whole: its window is redrawn and the document marked
   changed (the windows and the tools). Default: the document's changed marks only. */
extern void (*gDocChangedHook)(void);

/* The current document's window is redrawn whole, the document unchanged (the windows).
   Default: nothing, since without the windows nothing is on screen. */
extern void (*gDocRedrawHook)(void);

/* The versions menus and the check mark of the show submenu are rebuilt from the states of
   the current document (the menus). Default: nothing, since without the menus none is shown. */
extern void (*gVersionsChangedHook)(void);

/* Hides a pattern with its linked copies, annotations and images, as the hide command does (the
   tools). Default: the hide marks set directly: the locked bit of each pattern (with the greyed
   graded outlines bit when it has graded outlines) and the hide-command bit of each annotation,
   each deselected. */
extern void (*gHidePatWithAttachmentsHook)(PatRec **pat);

/* Shows every hidden object of the current document again and selects the patterns, as the
   show-all command does (the tools). Default: the hide marks cleared directly and the
   patterns selected. */
extern void (*gShowAllHiddenHook)(void);

/* Reads the pattern document file name in the folder (vol, dirID) into doc, an empty document
   (the document storage's readPatDocFile); 1, or 0 after the failure was shown; *modTime the
   file's modification time. Default: reported and 0, since without the storage no document
   file can be read. */
extern int (*gReadPatDocFileHook)(PatDoc **doc, ConstStringPtr name, short vol, long dirID,
                                  uint32_t *modTime);

/* ---- The garment window and the importers ---- */

/* 0 when the garment window lists no article named name; otherwise asks with alert 507 (the
   quoted name) and gives 1 to skip the pattern, 2 to update the articles of that name, 3 to
   update them and add the pattern as well; *row the row found (the garment window,
   design/garments). Default: 0, since without the garment window no article is listed. */
extern int (*gAskDuplicateArticleHook)(const char *name, short *row);

/* Inserts a row with the number and the name into the garment window's list at position
   (32767 the end) (the garment window). Default: nothing, since no window lists the rows. */
extern void (*gAddGarmentListRowHook)(short position, const char *name, int32_t number);

/* 1 when the sizes of pat equal the current size list, the base size ignored; otherwise shows
   a message naming the pattern and gives 0 (the garment window). Default: the same comparison
   without the message. */
extern int (*gCheckPatSizesForGarmentHook)(PatRec **pat);

/* The name of the file the current import reads, length-prefixed (the importers,
   design/exchange). Default: empty, since without the importers nothing is being imported. */
extern void (*gImportFileNameHook)(StringPtr name);

/* marker's piece bookkeeping records a pattern that was added to a garment (marker's model).
   Default: nothing, since without the marker model no piece list is kept. */
extern void (*gMarkerPatAddedHook)(PatRec **pat);

/* Copies an image object, same id and fields, neither attached nor owned, to the head of the
   current document's image list: 1, or 0 with nothing added (the image objects,
   output/images' duplicateImageObj). Default: says that images cannot be copied here and
   gives 0, so that a pattern with attached images is not duplicated without them. */
extern int (*gDuplicateImageObjHook)(ImageObjRec *image);

#endif
