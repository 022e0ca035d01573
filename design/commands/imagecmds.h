/*
 * imagecmds.h: the image commands of design: placing an image from a file, dialog 455 (the
 * image information: size, angle and the two texts), the typed distance of an attached image
 * from its pattern's outline (edit mode 80), and the image report of the
 * current garment.
 *
 * Placing and editing run through the undo recorder (codes 3 and 122); a typed distance moves
 * the image with code 123. Dialog 455 keeps the image's aspect while a width or height is
 * typed and refuses sizes below 0.1 cm (a zero size would collapse the image and the next
 * proportional update would divide by it) or above 100 cm, and angles above 360.
 *
 * While a distance is typed the document's state records the image (by its id, so that a
 * deleted image is never reached through a stale address) in imgPlaceA, the anchor index in
 * imgPlaceB, and edit mode 80.
 *
 * Owns gInfoImage, gInfoAttached, gInfoChanged, gInfoWidth, gInfoHeight and these routines;
 * the image records are patmodel/imageobj.h's, the pages of the report output/svg's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_IMAGECMDS_H
#define VESTAMO_DESIGN_COMMANDS_IMAGECMDS_H

#include <stddef.h>
#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

struct ImageObjRec;

enum {
  kImageInfoDialogId = 455,
  kCmdPlaceImage = 3,
  kCmdImageInfo = 122,
  kCmdAnchorDistance = 123,
  kBeepAnchorDistance = 55,    /* string list 1006: the distance cannot be set */
  kEditModeImageDistance = 80,
  kAnchorEntryField = 6        /* the value field of the keyboard entry fields */
};

/* Items of dialog 455 */
enum {
  kInfoOK = 1, kInfoCancel = 2, kInfoFrame1 = 4, kInfoUnitW = 8, kInfoUnitH = 9,
  kInfoFrame2 = 12, kInfoWidth = 14, kInfoHeight = 15, kInfoAngle = 16, kInfoReset = 17,
  kInfoText1 = 20, kInfoText2 = 21, kInfoFileName = 22
};

/* Limits of dialog 455 */
constexpr double kInfoMinSize = 0.1;    /* cm */
constexpr double kInfoMaxSize = 100.0;  /* cm */
constexpr double kInfoMaxAngle = 360.0;

extern ImageObjRec *gInfoImage;  /* the image the dialog edits */
extern uint8_t gInfoAttached;    /* its attached flag */
extern uint8_t gInfoChanged;     /* the dialog changed it */
extern double gInfoWidth;        /* the width and height last shown, cm: the reference of */
extern double gInfoHeight;       /*   the proportional update */

/* ---- The image submenu ---- */
/* Item 1: an image read from a file placed at (50, 50), selected; 1 when placed. */
long placeImageCommand(void);
/* Item 2: dialog 455 on the first selected image; 1 when it changed. */
long imageInfoCommand(void);
/* Item 3: the image report of the current garment; 1 when it has articles. */
long imageReportCommand(void);
/* The menus' names for the three (recorded in the command trace). */
long insertImageCmd(void);
long imageDialogCmd(void);
long imageSpecReportCmd(int32_t flag);

/* ---- Placing ---- */
/* The open-file dialog for an image, the image read and linked beside the document; the
   library's handle (nil: cancelled or unreadable) with its stored name (size bytes), size in
   pixels, resolution and kind. */
void *askAndReadImage(char *storedName, size_t size, uint32_t *height, uint32_t *width,
                      double *dpi, int32_t *kind);
int32_t placeImageFromFile(void);

/* ---- Dialog 455 ---- */
int imageInfoDialog(ImageObjRec *image);
void imageInfoItemProc(DialogPtr dialog);
void imageInfoInit(DialogPtr dialog);
/* The other size item after item (14 or 15) changed: v / shown x other, when v is a valid
   length of at least 0.1 cm; both are then read back as the new reference. */
void imageInfoKeepAspect(DialogPtr dialog, short item);
/* Item 17: the natural size and angle 0. */
void imageInfoReset(DialogPtr dialog);
/* OK: 1 when the values were valid (stored, or nothing to store), 0 after a beep. */
int imageInfoApply(DialogPtr dialog);

/* ---- Typed anchor distance (edit mode 80) ---- */
/* Anchor 0 or 1 whose distance label lies under the window point, -1 for none (the first
   selected image, attached). */
int findAnchorLabelAt(Point where);
int startAnchorEntry(int anchor);
void applyAnchorDistance(void);
void endImagePlacement(void);
/* The click in the window while the mode is on: it ends; 0. */
long endImagePlacementClick(Point where, DPoint pt, int16_t modifiers);
/* The anchor's image point and outline point in the owner's own frame; 0 when not set. */
int getAnchorPair(const ImageObjRec *image, int k, DPoint *imagePt, DPoint *outlinePt);
/* The offset that gives anchor k the distance t centimetres while the other anchor keeps its
   own: 1 with it, 0 when there is no such place (the beep is the caller's). */
int anchorDistanceOffset(const ImageObjRec *image, int k, double t, DPoint *offset);

/* ---- Start-up ---- */
/* The tool dispatcher's image entries (gToolEntries) set to these routines. */
void installImageToolEntries(void);

#endif
