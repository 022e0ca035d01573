/*
 * recover.h: File > Recover: the pattern pieces a marker holds written out as an ordinary
 * pattern file (creator 'DAVU', type 'PATT') that design opens, for when the files the marker
 * was made from are lost or changed.
 *
 * The pieces are written from copies gathered in a pattern document of their own, in the
 * marker's garment order, with the export flag gMrkPatExport set: the writers then leave out
 * what only a marker needs (the generated partners and their annotations, the marker's pattern
 * ids) and give every piece the size list of the garment it came from (installPatGarmentSizes).
 * The boundary block writer (writePatBoundsMrk) writes a rebuilt cut line for a piece whose
 * flag word has bit 16 and whose outline has a curve point to be rebuilt, and the stored cut
 * line otherwise. The marker itself is never changed by the command.
 *
 * The file is written through a temporary file: a failed write leaves an existing file as it
 * was, and a file the command created for it is deleted again.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_MARKER_TRANSFER_RECOVER_H
#define VESTAMO_MARKER_TRANSFER_RECOVER_H

struct PatRec;
struct VertexRec;

enum {
  kStrRecoverName = 4,         /* list 1003: the name the save dialog offers */
  kPatOptNoEdgeBuffer = 0x10000 /* PatRec.options: the outline takes no edge-wise buffer */
};

/* 1 when the file was written; 0 when the marker holds no pattern, the user cancelled, or
   creating or writing the file failed (after the file layer's message). */
long recoverPatterns(void);

/* The size list of the pattern's garment made current (none when no garment holds it). */
void installPatGarmentSizes(PatRec **pat);

/* The cut line block of the pattern: 1 when written. The pattern is as it was afterwards. */
int writePatBoundsMrk(PatRec **pat, short ref);

/* True when the ring has a curve point whose direction point is to be computed again. */
bool needsCutLineRebuild(const VertexRec *ring);

#endif
