/*
 * mrkmarkermade.h: pieces made inside the marker. Each lives in a garment entry of its own (a
 * marker-made entry, flag bit 0; bit 1 a second mark the caller may set, which duplicates
 * inherit) that wraps a one-size garment with one article and one piece: ordered once in size
 * 0, of the default fabric. Its pattern lies in the entry's own pattern document.
 *
 * Owns the marker-made garment, its entry and piece entry, the copies of such pieces and the
 * rectangle piece (dialog 419) around the selected pieces or along their outline. The removal
 * of marker-made entries and their names and pairs are mrkremove.h's.
 */
#ifndef VESTAMO_MARKER_FILES_MRKMARKERMADE_H
#define VESTAMO_MARKER_FILES_MRKMARKERMADE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct GarmentRec;
struct MGarmentRec;
struct PatRec;

/* Cleared by the callers of addMarkerMadeGarment while its outline is built: the marker's
   optional outline processing is suspended for it. */
extern Boolean gApplyOutlineOption;

/* A garment of empty texts with one size, "-", the base (the other 79 names empty); nil when
   memory is short. */
GarmentRec **newMarkerMadeGarment(void);
/* pat, the first pattern of gCurPatDoc (a document made for it, which the new entry takes
   over), becomes the piece of a new marker-made entry named name (the pattern's own name made
   unique by a time stamp with stamp set); its piece entry holds a pair on folded or tubular
   fabric unless singleOnFold; with placeNow the piece is put on the marker where it lies.
   1, or 0 (gCurPatDoc is then still the caller's). */
int addMarkerMadeGarment(PatRec **pat, int placeNow, const char *name, int stamp,
                         int singleOnFold, int secondMark);
/* A copy of the entry's piece in an entry of its own (named as the entry, unplaced): the new
   entry (the marker's last), or nil. */
MGarmentRec **duplicateMarkerMadeGarment(MGarmentRec **entry);

/* Marker > Rectangle Piece: dialog 419, then the piece. 1 when a piece was made. A selection
   that holds a marker-made piece only beeps. */
int doAddRectPiece(void);
/* The rectangle around the selected pieces' box with the dialog's margins (or, with the
   outline source chosen or forceOutline set, the selection's outline) as a marker-made piece,
   placed. 1 or 0. */
int makeRectPiece(int secondMark, int forceOutline);

#endif
