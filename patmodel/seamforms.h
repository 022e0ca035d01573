/*
 * seamforms.h: the small seam helpers that marker needs beside the cut-line builder: finding
 * the two vertices marked as the ends of a fold, carrying the applied seam widths from one
 * ring onto a parallel one, and the two swaps of sew and cut line that the marker's pattern
 * writer makes before it writes a pattern.
 *
 * The seam routines whose marker behaviour differs from design (the seam side, the working
 * ring, the relative grade-rule pairs) stay single routines in seam.h and ask gProgram.
 *
 * Owns these helpers and the seam-mode bit kSeamCutLineOutput; the swap itself is
 * geometry/cutlineswap.h.
 */
#ifndef VESTAMO_PATMODEL_SEAMFORMS_H
#define VESTAMO_PATMODEL_SEAMFORMS_H

struct PatRec;
struct VertexRec;

/* Bit of PatRec.seamMode: the cut line is the outline the pattern is output with. */
enum { kSeamCutLineOutput = 0x04 };

/* The first two vertices of the ring, walking from its start, that carry the fold-end mark
   (kVFlag2MirrorEnd); each nil when not found. True when both exist and are not neighbours. */
bool findTwoMarkedVertices(VertexRec *ring, VertexRec **first, VertexRec **second);

/* Walks both rings in step from their starts and gives each edge of b the applied seam width
   (seamWidth) of the corresponding edge of a, until b is round; true when a came round at the
   same time. False for a nil ring. */
bool copyEdgeSeamWidths(VertexRec *a, VertexRec *b);

/* When the pattern (or, for a linked copy, its parent) asks for output along the cut line
   (kSeamCutLineOutput) and it has a cut line: sew and cut line swapped, kSeamExchanged set,
   true. Else false, nothing changed. */
bool useCutLineForOutput(PatRec **pat);
/* Sew and cut line swapped and kSeamExchanged set. */
void swapForOutput(PatRec **pat);

#endif
