/*
 * prefpages.h: six of the marker's preference pages, each a modal dialog over the record in
 * gPrefsH: general options (dialog 432), units and new-marker defaults (413), fonts and sizes
 * (424), the costing export folder (430), cut and label files (428) and the marker picture
 * (438). A page fills its items from the record, and on OK checks every item, stores them and
 * sets gPrefsChanged; a refused item beeps and keeps the page open with nothing stored.
 * Cancel stores nothing.
 *
 * Every page has a load and a store routine on the dialog (store: 1 when the page may close),
 * and a handler that runs the page's loop under runDialogWithProc. installMrkPrefsPages puts
 * the pages into gMrkPrefsPages and the follow-ups of a confirmed page into its hooks.
 *
 * File names typed on the pages (the cut file extension, the picture name) must be one plain
 * file-name component: no path separator, drive colon, "..", control character or device
 * name. A refused name keeps the page open with message kMsgBadFileNameText.
 *
 * Owns the picture-confirmed flag and the picture name handed to the database storage.
 */
#ifndef VESTAMO_MARKER_APP_PREFS_PREFPAGES_H
#define VESTAMO_MARKER_APP_PREFS_PREFPAGES_H

#include <stdint.h>

#include "marker/app/prefs/prefsfields.h"
#include "platform/toolbox/dialogs.h"

enum {
  kGeneralPageId = 432,
  kUnitsPageId = 413,
  kFontsPageId = 424,
  kCostingPageId = 430,
  kCutFilePageId = 428,
  kPicturePageId = 438,
  kMsgBadFileNameText = 150,  /* list 1001 */
  kUnitLabelList = 1005,
  kUnitLabelMetric = 2,       /* "cm" */
  kUnitLabelInch = 4,         /* "in" */
  kUnitLabelMetre = 11,       /* "m" */
  kFontDefaultsList = 1009
};

/* Set by the picture page when its OK was accepted; the database storage clears it before it
   runs the page and uploads the picture when it is set afterwards. */
extern uint8_t gPicturePageConfirmed;
/* The picture name the page hands on (without a ".JPG" or ".BMP" ending). */
extern unsigned char gPictureName[256];

/* A file-name component the writers may join to a folder: not ".", "..", no "/", "\", ":",
   "*", "?", quote, "<", ">", "|", control character, and no device name (CON, PRN, AUX, NUL,
   COM1 to COM9, LPT1 to LPT9, with or without an extension). Empty is allowed. */
Boolean isPlainFileName(ConstStringPtr name);
/* The folder path as shown: colons become the host's separators and its characters are
   translated for the host. */
void folderPathForDisplay(ConstStringPtr path, StringPtr shown);

/* ---- General (432) ---- */
void describeGeneralPage(PrefsFieldTable *table);
void loadGeneralPage(DialogPtr dialog);
int storeGeneralPage(DialogPtr dialog);
short doGeneralPage(DialogPtr dialog);

/* ---- Units and new-marker defaults (413) ---- */
void describeUnitsPage(PrefsFieldTable *table);
void loadUnitsPage(DialogPtr dialog);
int storeUnitsPage(DialogPtr dialog);
short doUnitsPage(DialogPtr dialog);

/* ---- Fonts and sizes (424) ---- */
void describeFontsPage(PrefsFieldTable *table);
void loadFontsPage(DialogPtr dialog);
int storeFontsPage(DialogPtr dialog);
void resetFontsPage(DialogPtr dialog);
short doFontsPage(DialogPtr dialog);

/* ---- Costing export folder (430) ---- */
void loadCostingFolderPage(DialogPtr dialog);
int storeCostingFolderPage(DialogPtr dialog);
Boolean costingFolderPageFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
short doCostingFolderPage(DialogPtr dialog);

/* ---- Cut and label files (428) ---- */
void loadCutFilePage(DialogPtr dialog);
int storeCutFilePage(DialogPtr dialog);
/* A click on one of the page's check boxes: 19 on clears 14 and 15, 14 or 15 on clears 19;
   53 only turns while the folder text is not empty. */
void cutFilePageClick(DialogPtr dialog, short item);
void drawCutFileFrames(DialogPtr dialog);
Boolean cutFilePageFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
short doCutFilePage(DialogPtr dialog);

/* ---- Marker picture (438) ---- */
/* The button position (0 to 5) of a stored colour index; 0 for an index not offered. */
short pictureColorIndex(int32_t color);
void loadPicturePage(DialogPtr dialog);
int storePicturePage(DialogPtr dialog);
void picturePageClick(DialogPtr dialog, short item);
void drawPictureFrames(DialogPtr dialog);
Boolean picturePageFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
short doPicturePage(DialogPtr dialog);

/* The picture file name of the current marker that the picture page shows. The database
   storage installs it; the default has none (empty). */
extern void (*gMrkPictureFileNameHook)(StringPtr name);
/* The sum of the cut lengths of the placed pieces of the current marker, centimetres. The
   marker output installs it; the default answers 0. */
extern double (*gMrkPlacedCutLengthHook)(void);

/* Marks every window for redraw. */
void invalAllWindows(void);

/* Puts the pages into gMrkPrefsPages, the follow-ups into the page runner's hooks, and the
   preferences menu and the buffer command into the marker's command hook. */
void installMrkPrefsPages(void);

#endif
