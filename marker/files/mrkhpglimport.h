/*
 * mrkhpglimport.h: a marker that exists only as an HP-GL plot brought into the current marker.
 * The plot's outlines become patterns (the HP-GL import of exchange/hpgl), which are saved
 * beside the marker as a pattern file named 1, 2, 3 ... in list order and a one-size garment
 * file; the garment is added to the marker with one garment ordered, and its pieces are placed
 * where the plot had them.
 *
 * Target files: the plot file's name without a final ".PLT", ".HPG" or ".HPGL" (any case),
 * then ".pat" and ".gar", in the marker file's folder; when either exists already the user is
 * asked (question 33) before they are replaced.
 *
 * The import only ever widens the fabric: when the placed pieces span more than the fabric
 * width the width grows to their span, and the fabric presentation is made open only for a
 * marker that held no garment before.
 *
 * Owns the import; the reader and the conversion are exchange/hpgl's, the addition of the
 * garment mrkaddgarment.h's.
 */
#ifndef VESTAMO_MARKER_FILES_MRKHPGLIMPORT_H
#define VESTAMO_MARKER_FILES_MRKHPGLIMPORT_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

struct GarmentRec;
struct MrkDoc;

enum {
  kAskReplaceImportFiles = 33   /* question of list 1001: replace the pattern and garment file */
};

/* File > Import HP-GL Marker...: the options dialog, the plot file, the import. 1 when the
   garment was added and placed (the window is marked changed then). */
long importHpglMarkerCmd(void);
/* The handler of the options dialog under runDialogWithProc: the HP-GL import's options loop
   (the design program's import shares it); 1 when the options were confirmed (and taken into
   gHpglOptions), 0 when cancelled. */
short hpglImportOptionsProc(DialogPtr dialog);
/* The plot at path (a host path) into the current marker: 1 when the garment was added and
   its pieces placed, 0 otherwise (after a message, or the user declined). */
int importHpglIntoMarker(const char *path);

/* The base name of a plot file's name (the extension rule above). */
void hpglBaseName(const char *fileName, StringPtr base);
/* The target names and folder of the marker document: 1 to go on, 0 when the user declined to
   replace existing files or the marker has no folder yet. */
int hpglTargetFileNames(MrkDoc **marker, ConstStringPtr base, StringPtr patName, StringPtr garName,
                        short *vol, long *dirID);
/* A garment record with one size named "1", every size flag set; nil when memory is short. */
GarmentRec **newImportGarment(void);
/* The current pattern document's patterns renamed 1, 2, ... (linked copies skipped) and
   written as a pattern file: 1 when created, written and closed. */
int writeNumberedPatFile(ConstStringPtr name, short vol, long dirID);
/* The current garment written as a garment file: 1 when created, written and closed. */
int writeImportGarmentFile(ConstStringPtr name, short vol, long dirID);

#endif
