/*
 * mrkutil.h: small routines of the marker program that its model, files, output, drawing and
 * dialogs share: geometry and conversions, the marker's pattern record constructor, strings and
 * text output, array copies, the skipping of a point list in pattern files, and two routines of
 * the dialogs.
 *
 * Toolbox points are (v, h) of 16 bits; model coordinates are doubles in model units. Text
 * written to output files is translated from the documents' character set (direction 1,
 * services/util/chartables.h). The fold routines open out a piece cut on a fold: its outline
 * mirrored about the fold edge.
 *
 * Owns nothing; every routine works on what it is given.
 */
#ifndef VESTAMO_MARKER_APP_COMMANDS_MRKUTIL_H
#define VESTAMO_MARKER_APP_COMMANDS_MRKUTIL_H

#include <stddef.h>
#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/types.h"

struct PatRec;
struct VertexRec;

/* ---- Geometry and conversion ---- */
/* h = x and v = y, each truncated toward zero and kept to 16 bits. */
void dPtToPtTrunc(double x, double y, Point *out);
/* left, top, right, bottom of the rectangle from its corners. */
void rectToDoubles(Point topLeft, Point botRight, double *x0, double *y0, double *x1, double *y1);
/* False when the cosine of the angle at p2 between the lines to p1 and p3 lies strictly within
   tol of 0, true otherwise (lines that cannot be made count as not right). */
Boolean isNotRightAngle(DPoint p1, DPoint p2, DPoint p3, double tol);
/* The mirror image of p across the line through a and b into (x, y); p itself when it lies on
   the line (within 0.0001). Answers 1. */
int mirrorPtAcrossLine(DPoint p, DPoint a, DPoint b, double *x, double *y);
/* The closed outline of n points (a handle of DPoints) opened out about its fold edge from point
   k to point k + 1: the n points from k + 1 around to k, then the mirror images of the other
   n - 2 points across the fold, from k - 1 backwards; 2 (n - 1) points in a new handle, their
   number in *count. Nil when k is outside 0 to n - 1, n is below 2 or memory is short (the
   shared allocation check is told). */
Handle unfoldPolyAtEdge(Handle points, long n, long k, long *count);
/* The index field of each vertex (auxShort) numbered 0, 1, 2, ... once around the ring. */
void numberVertexRing(VertexRec *first);
/* -a when b < 0.0, else a (b = -0.0 gives a). */
double signLike(double a, double b);

/* ---- The marker's pattern record ---- */
/* A new pattern record for the current pattern document (gCurPatDoc): no rotation, the next id
   of the document (the counter raised by 1), named from its id, its times stamped and a new
   empty size list; no flag bits and no attribute defaults from the preferences. Nil without a
   document or when memory is short. The shared pattern reader makes the patterns read into a
   marker with it (gNewReadPatHook, installed at start-up). */
PatRec **newMrkPat(void);

/* ---- Strings and text output ---- */
/* The leaf of a path (after its last slash or backslash) as a length-prefixed string; the
   path's first 255 characters at most when it has neither or a leaf of 256 or more. */
void fileNameFromPath(const char *path, StringPtr out);
/* Appends n spaces: 1 when n >= 1 and the new length is at most 254, else 0 and the string is
   unchanged. */
int padPStr(StringPtr s, long n);
/* Cuts a string wider than width pixels in the current font, from its end, until it and the
   ellipsis (0xC9) fit, and appends the ellipsis; a string that fits is left alone. */
void fitPStrToWidth(StringPtr s, short width);
/* Every byte of 128 or more among the first n becomes a space. */
void blankHighChars(unsigned char *buffer, long n);
/* With region code 20 only: the Greek capitals theta, xi, psi (0xA3, 0xA5, 0xBE) become "TH",
   "KS", "PS" and the small ones (0xF5, 0xEA, 0xE3) "th", "ks", "ps", rewritten in the buffer of
   cap bytes. Input stops once 256 characters have been written, and the result never takes
   more than cap - 1 characters (a replacement that does not fit whole is left out); it ends
   with a zero byte. */
void transliterateGreek(char *text, size_t cap);
/* A copy of the string, translated for output files, written to the file; the write's result. */
int writeTranslatedCStr(const char *text, short ref);
int writeTranslatedPStr(ConstStringPtr text, short ref);  /* the caller's string is unchanged */

/* ---- Array copies ---- */
void copyShortsToLongs(const int16_t *source, int32_t *dest, long n);  /* sign-extended */
void copyShortsToLongsH(Handle source, Handle dest, long n);

/* ---- Pattern files ---- */
/* Reads past a point list: a big-endian 32-bit count, then that many records of three
   big-endian doubles and one byte. 1, or 0 once a read fails (or the count runs past the end
   of the file). The marker's reader of a pattern document's construction lines
   (gReadConstrLinesHook, installed at start-up): its pattern documents keep none. */
int skipPointRecords(short ref);

/* ---- Dialogs ---- */
/* Drops pending mouse presses and releases, shows the dialog, outlines its default button and
   sets the arrow cursor. Every modal dialog of the marker is shown through it. */
void showDialogWithDefault(DialogPtr dialog);
/* After a memory operation that reported an error: the fatal alert with its number, and the
   program quits. */
void checkMemErr(void);

#endif
