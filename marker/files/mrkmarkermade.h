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

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct GarmentRec;
struct MGarmentRec;
struct MrkDoc;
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

/* A set-aside (marker-made) garment entry, of this or another marker, rebuilt into the current
   marker from its own piece: a copy of the piece with its family in an entry of its own with
   the entry's name, marks, fabric and quantity, unplaced, single on the fold when it was. The
   new entry (the marker's last), or nil with the marker as it was. */
MGarmentRec **rebuildSetAsideGarment(MGarmentRec **garment);

/* Folding switched on (prepare) or off (revert): every piece entry of a set-aside garment
   that holds one piece per garment is made a pair of the two layers (twice the pieces, so a
   piece laid flat on the fold keeps the stock it takes), and back; a piece made single on the
   fold stays single. The counts of the pieces already laid are the fold change's to redo. */
void prepareSetAsideFold(MrkDoc **doc);
void revertSetAsideFold(MrkDoc **doc);
/* The two above as the placement commands' hooks, with dialog 419 as Marker > Piece Around
   Selection. */
void installMarkerMadeHooks(void);

/* Codes of a rectangle piece's edge on a fabric edge line: on the first (top) or second
   (bottom) edge line of the marker's fabric. */
enum { kEdgeOnFirstLine = 5, kEdgeOnSecondLine = 6 };
/* The first edge of the closed outline of count points whose two ends lie on the first edge
   line (code 5), else the first on the second (code 6): its code with its index (from point
   *edge to the next) in *edge; 0 with -1 when none lies on either. */
int findEdgeOnMarkerSide(const DPoint *pts, int32_t count, double firstLine, double secondLine,
                         int32_t *edge);
/* The closed outline of count points opened at its edge from point edge to the next: the same
   points, from the edge's second end round to its first, in a new handle; nil when the edge is
   not one of the outline's or memory is short. */
Handle cutOutlineAtFabricEdge(Handle points, int32_t count, int32_t edge);

/* Marker > Rectangle Piece: dialog 419, then the piece. 1 when a piece was made. A selection
   that holds a marker-made piece only beeps. */
int doAddRectPiece(void);
/* The rectangle around the selected pieces' box with the dialog's margins (or, with the
   outline source chosen or forceOutline set, the selection's outline) as a marker-made piece,
   placed. While a folded piece is selected, a box on a fabric edge line loses its margin there
   and the piece with an edge on that line is made single on the fold. 1 or 0. */
int makeRectPiece(int secondMark, int forceOutline);

#endif
