/*
 * mrkremove.h: taking garments out of a marker, and the bookkeeping of the garment entries
 * made inside the marker (marker-made entries: flag bit 0, one piece each, whose piece entries
 * hold one piece per garment on open fabric and a pair on any other fabric presentation).
 *
 * Removing a garment entry takes its pieces with it (its pattern document holds their patterns,
 * linked copies and annotations) and every piece entry it owns. An entry with pieces on the
 * marker stays: removing it would leave placed pieces without their entries.
 *
 * Owns the removal commands, the marker-made counts and names and the rectangle dialog's
 * margins; the marker-made entries' flags are mrkaddgarment.h's.
 */
#ifndef VESTAMO_MARKER_FILES_MRKREMOVE_H
#define VESTAMO_MARKER_FILES_MRKREMOVE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct MGarmentRec;
struct MrkDoc;

enum {
  kRemoveGarmentDialogId = 416,
  kRectPieceDialogId = 419,
  kMsgGarmentPlaced = 52,       /* error list 1000: ^0 the garment still has placed pieces */
  kAskRemoveMarkerMade = 65,    /* message list 1001 */
  kStrMarkerMadeName = 8        /* list 1003: the default name of a marker-made piece */
};

/* Marker > Remove Garments...: 1 when a garment entry was removed. */
int doRemoveGarment(void);
/* All marker-made entries, after question 65: 1 when at least one was removed. */
int doRemoveMarkerMadeGarments(void);
/* With refuseWhenPlaced, an entry with placed pieces is kept (error 52 with its name). 1 when
   it was removed; its placed pieces (without refuseWhenPlaced, or hidden ones) go with it.
   removeMGarmentAfter takes the entry's predecessor, or the entry itself when it is the
   first. */
int removeMGarment(MGarmentRec **entry, int refuseWhenPlaced);
int removeMGarmentAfter(MGarmentRec **entry, MGarmentRec **predecessor, int refuseWhenPlaced);

/* String 8 of list 1003 and the number of marker-made entries + 1, zero-terminated (256). */
void nextMarkerMadeName(char *out);
/* The piece entries of the current marker's marker-made entries as pairs (any fabric
   presentation but open) or singles (open fabric). */
void setMarkerMadePairs(void);
void setMarkerMadeSingles(void);

/* The rectangle dialog's margins between uses, in marker units (5 to the centimetre): left,
   right, top, bottom; its source (1 around the selection's box, 0 its outline) and last name. */
extern double gRectMargins[4];
extern uint8_t gRectAroundBox;
extern char gRectPieceName[256];
/* A margin as the dialog shows it: centimetres, or inches in an imperial document, "%2.1f". */
void rectMarginText(double units, Boolean imperial, StringPtr out);
/* A typed margin (a length in the document's units) into marker units: 1, or 0 when it cannot
   be read (the dialog stays open). */
int rectMarginFromText(ConstStringPtr text, double *units);

#endif
