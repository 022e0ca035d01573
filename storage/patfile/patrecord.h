/*
 * patrecord.h: the pattern record and the annotation record of the native files.
 *
 * A pattern record holds one pattern with everything it owns, in this order:
 *
 *   #   GROUP                     PRESENT
 *   1   outline points            always (patpoints.h)
 *   2   split line                always (present 0 or 1, then ring, parameters, edges)
 *   3   edge records              outline, then split ring (patedges.h)
 *   4   vertex records            outline, then split ring: kind, vertex data, point info;
 *                                 the vertex 16-bit value (from 3020) also carries the
 *                                 fold, second-point and point-type marks (patrecord.cpp)
 *   5   transformation            always: pending offset, rotation cosine and sine
 *   6   vertex grade-rule slots   three per vertex, three more per curve point from 3024
 *   7   name                      always
 *   8   reference point           1-based among the inner points, 0 for none
 *   9   inner points              stored last to first
 *   10  inner point rule slots    first to last
 *   11  flag bytes 0 to 3         flags 2 from 3006, flags 3 from 3017
 *   12  32-bit flags              from 3030
 *   13  grain line                from 3037
 *   14  dimensions                stored last to first
 *   15  darts                     stored last to first
 *   16  extension count           always 0
 *   17  parent link               linked copies, above 3000 (link byte from 3028)
 *   18  attachment lists          above 3001; read and not used
 *   19  cut line                  from 3007: its own ring, edges, vertices, rules, darts
 *   20  date stamps               from 3018
 *   21  colour                    from 3032 (patcolor.h)
 *   22  scale pair                from 3116
 *   23  size flags                from 3033, 80 bytes
 *   24  group link                from 3034
 *
 * readPat reads a whole record or none: whatever fails, the partial pattern is taken out of
 * the document and disposed, so no pattern is ever left without its id, reference point,
 * orientation or seam bits. writePat leaves the pattern as it was on failure (outline and
 * cut line exchanged back).
 *
 * Every routine returns 1 when done and 0 after the failure was shown.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATRECORD_H
#define VESTAMO_STORAGE_PATFILE_PATRECORD_H

#include "platform/toolbox/types.h"

#include <stdint.h>

struct PatRec;
struct AnnotRec;
struct ImageObjRec;

/* Objects that marker leaves out of the files it writes while gMarkerSkipHiddenObjs is set */
enum {
  kPatOptionMarkerHidden = 0x04,  /* PatRec.options */
  kAnnotMarkerHidden = 0x400      /* AnnotRec.flags */
};

/* A marker setting: writePat and writeAnnotation skip the objects marked above (reporting them
   through their skip flag, so that they get no index entry). Design never skips. */
extern Boolean gMarkerSkipHiddenObjs;

/* Set by marker while it writes the patterns a marker holds out as a pattern file for design.
   marker's forms of the writers then leave out what only a marker needs: the objects marked
   above, and the marker's own pattern ids (the document writer numbers the patterns 2, 3, ...
   and sets the counter behind them, restoring both afterwards). */
extern uint8_t gMrkPatExport;

/* marker's services to its forms of the pattern record writer, installed at start-up:
   - installPatGarmentSizes, while gMrkPatExport is set, makes the size list of the pattern's
     own garment current before the pattern is written (default: the current list stays);
   - writePatBounds writes the cut line block (default: writePatCutLine). */
extern void (*gInstallPatGarmentSizesHook)(PatRec **pat);
extern int (*gWritePatBoundsHook)(PatRec **pat, short ref);

/* The pattern record a read of a record with its grain line starts from (readPat): newPat
   until marker installs its own constructor, which sets no flag bits and takes no attribute
   defaults from the preferences (what the record holds is read over it either way). */
extern PatRec **(*gNewReadPatHook)(void);

/* The cut line block of a pattern record as design writes it: 0, or 1 and the cut line's ring,
   edges, vertices, rules and darts. */
int writePatCutLine(PatRec **pat, short ref);

/* The id of an image object, for the attachment lists (by default the record's own id). */
extern int32_t (*gImageObjIdHook)(ImageObjRec *image);

/* Set by readPat when a pattern was read only in part. readPat refuses such a pattern
   whole, so after a successful readPat it is always clear; the document reader reads and
   clears it. */
extern Boolean gPatReadIncomplete;
/* Set by readPat when a record held a group link; the document reader then resolves the
   stored ids once every pattern exists (the pattern's importInfo holds the id until then). */
extern Boolean gGroupIdsPending;

/* Reads one pattern record at the current position of ref into a new pattern at the head
   of gCurPatDoc's pattern list. 0: nothing was added. */
int readPat(short ref);

/* Writes one pattern record at the current position of ref; *skip is set to 0 (the pattern
   was written and needs an index entry). */
int writePat(PatRec **pat, short ref, Boolean *skip);

/* Writes one annotation record; *skip is set to 0. */
int writeAnnotation(AnnotRec *annot, short ref, Boolean *skip);

#endif
