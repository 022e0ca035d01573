/*
 * cutcmds.h: the command vocabulary of the cut files that marker writes for automatic cutters,
 * the emitters that write it, the transform from marker coordinates to file coordinates and
 * the writer's state during one run.
 *
 * A cut file is one unbroken run of blocks, each a few letters and numbers ended by "*", no
 * spaces and no line breaks (only the label data block after "M0*" has lines):
 *
 *   BLOCK            MEANING
 *   H1* ZX0* G71*    the first three blocks of a file
 *   D2* / D1*        pen up / pen down (the drawing tool); D2* also before every internal
 *                    line, outline, cutter text line and after every stroked glyph
 *   M15* / M14*      knife up / knife down
 *   M42*             after M15* at the start and at the end of a file
 *   M0*              end of the cut program
 *   X<x>Y<y>*        move; cuts with the knife down, draws with the pen down
 *   X<x>Y<y>M43*     marked point of kind 1 (M44* for kind 2; kind 3 writes nothing)
 *   M19*             before the cut of a notch slit
 *   M31*<text>*      a text the cutter writes at the current position
 *   N<n>*            start of piece n
 *   X0Y0* X0Y<w>*    after N1* only, with the origin block setting: origin and fabric width
 *   QX<e>Y0*         end of the section along the marker
 *
 * Coordinates are whole tenths of a millimetre, signed decimal without leading zeros or plus
 * sign. For a marker point (x, y) in marker units (2 mm):
 *   X = x * xScale - sectionOffset,   Y = (widthUnits - y) * yScale,
 * each rounded half away from zero; xScale and yScale are 20 times the marker's calibration
 * factors (scaleX, scaleY of its plot configuration), widthUnits the fabric width in marker
 * units. So Y is measured from the far fabric edge. The emitters remove the section offset
 * from X; callers pass unreduced file coordinates (cutPointOf). The fabric width block
 * (width mm * 10, truncated) and the QX end (section end / 5 * 100, rounded) carry no
 * calibration and no section offset.
 *
 * Every text that reaches the cutter goes through cutSafeText: "*" and control characters
 * become blanks, so a piece or model name can never end a text block early and smuggle knife
 * commands into the file; characters above 127 are blanked as the program's character table
 * does (blankHighChars).
 *
 * Every emitter returns 1, or 0 as soon as one write fails; a writer that gets 0 stops at
 * once and hands the 0 back. The file itself is opened, closed and (after a failure) removed
 * by the cut writer (cutwriter.h).
 *
 * Owns gCutWriter and the emitters. The settings are in cutprefs.h, the writer in
 * cutwriter.h, the knife path of one piece in cutpath.h.
 */
#ifndef VESTAMO_MARKER_FILES_CUTCMDS_H
#define VESTAMO_MARKER_FILES_CUTCMDS_H

#include <stddef.h>
#include <stdint.h>

#include "geometry/dpoint.h"

/* Marked point kinds of cutCmdPointMark */
enum { kCutMarkKind1 = 1, kCutMarkKind2 = 2, kCutMarkNone = 3 };

/* The state of one cut run: the open file, the transform and the warnings raised while the
   pieces were written (reported once after the file). Cleared between runs by the writer. */
struct CutWriterState {
  short ref;                    /* the open cut file (plot-file reference), 0 when none */
  short vol;                    /* its volume and folder */
  long dirID;
  int32_t sectionOffset;        /* file units taken off every X the emitters write */
  double sectionStart;          /* marker units: the section being written */
  double sectionEnd;
  double xScale, yScale;        /* file units per marker unit, calibration included */
  double widthUnits;            /* the fabric width in marker units */
  double widthMm;               /* the fabric width in millimetres */
  int32_t curX, curY;           /* the last position moved to, file units before the offset */
  uint8_t foldedMode;           /* a folded piece (orientation 5 to 8) is being cut */
  uint8_t warnRotated;          /* a piece of orientation 9 to 12 was cut */
  uint8_t warnSlitEnd;          /* the direction of a stretched slit could not be computed */
  uint8_t warnAlloc;            /* a cut polygon could not be allocated */
  uint8_t warnNotchShape;       /* a notch shape could not be built; cut as a slit */
  uint8_t splitMode;            /* one file per section: numbered names */
  uint8_t continuation;         /* the next open makes the next numbered file, no dialog */
  uint8_t countDown;            /* section files are numbered n down to 1 */
  int32_t fileCounter;          /* number of the section file being written */
};
extern CutWriterState gCutWriter;

/* ---- Texts sent to the cutter ---- */
/* Copies text into out (cap bytes, zero-terminated) with "*" and every control character
   (below 32, and 127) replaced by a blank and every character above 127 blanked; with
   dropCommas also "," becomes a blank (label block values). Returns the length written. */
size_t cutSafeText(const char *text, char *out, size_t cap, int dropCommas);

/* ---- The transform ---- */
/* xScale, yScale, widthUnits and widthMm from the current marker (gCurMarker) and its plot
   configuration's calibration factors; calibration 1.0 without a configuration. */
void setupCutTransform(void);
/* The marker point in file units, scales and width applied, not rounded, offset not taken. */
void markerToCutUnits(double x, double y, double *outX, double *outY);
/* A piece point plus the placed piece's position, transformed and rounded half away from
   zero: the unreduced file coordinates the emitters take. */
LongPt cutPointOf(DPoint piecePoint, DPoint position);
/* The fabric width block value: width in mm * 10, truncated towards zero. */
int32_t cutWidthBlockValue(void);
/* The QX end of the current section: sectionEnd / 5 * 100, rounded half away from zero. */
int32_t cutEndBlockValue(void);

/* ---- Emitters: 1, or 0 when a write failed ---- */
int cutCmdSlit(void);                         /* "M19*" */
int cutCmdKnifeUp(void);                      /* "M15*" */
int cutCmdKnifeDown(void);                    /* "M14*" */
int cutCmdPenUp(void);                        /* "D2*" */
/* "X", x - sectionOffset, "Y", y, "*"; remembers (x, y) as the current position. */
int cutCmdMove(int32_t x, int32_t y);
/* Knife up, move, knife down. */
int cutCmdPlunge(int32_t x, int32_t y);
/* "D1*" with penDown, else "D2*"; then the move. */
int cutCmdPenMove(int32_t x, int32_t y, uint8_t penDown);
/* Kind 3 writes nothing; else "X", x - offset, "Y", y, then "M44*" for kind 2, "M43*" for any
   other kind. */
int cutCmdPointMark(int32_t x, int32_t y, uint8_t kind);
/* "N", n, "*"; for piece 1 with gCutOriginBlock also "X0Y0*" and "X0Y", width block, "*". */
int cutCmdPieceNumber(int32_t n);
/* "M31*", the text made safe (cutSafeText), "*". */
int cutCmdText(const char *text);
/* The text made safe, then a line feed (the label data block's lines). */
int writeCutLine(const char *text);
/* A literal block (or any run of blocks) as it stands: the emitters' common writer. */
int writeCutBlock(const char *block);

#endif
