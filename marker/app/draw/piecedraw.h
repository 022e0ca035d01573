/*
 * piecedraw.h: one placed piece of a marker in the current port: its outline in the colour of
 * its state and garment size (with the grey band of an inner outline, filled, translucent or
 * framed), the partner outline of a pair, and the marks the marker's options switch on
 * (notches, marked edges, internal lines and their annotations, grain line, label, drill marks,
 * grain cross). The outline polylines are stored turned for the piece's orientation, so placing
 * is a translation by the piece position; model points become pixels through modelToViewPt.
 *
 * The outer outline is the record's main polygon, the inner one its unbuffered sew polygon (both
 * absent: no outline); internal lines are the inner polygon links (link flags: bit 0 drawn only
 * as the flagged line, bit 2 thick red; second flags bit 0 the closing line of a folded piece).
 *
 * Owns these routines and the mark shapes. The pane passes are mrkdraw.h's.
 */
#ifndef VESTAMO_MARKER_APP_DRAW_PIECEDRAW_H
#define VESTAMO_MARKER_APP_DRAW_PIECEDRAW_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct MrkDoc;
struct PatInstance;
struct PieceOutlineRec;
struct AnnotRec;

/* Bit 4 of the piece's second flag byte: the grain cross is shown. Kept beside the piece until
   the placed piece has the byte (its flipParity byte holds other bits). */
enum { kInstGrainCross = 0x10 };

void drawPatInstance(PatInstance **piece, MrkDoc **marker, int useLabelFont);
void drawPieceOutline(PieceOutlineRec **outline, DPoint position, int filled, int translucent,
                      int outerOnly);
void drawNotches(PieceOutlineRec **outline, DPoint position);
void drawMarkedEdges(PieceOutlineRec **outline, DPoint position);
void drawInternalLines(PieceOutlineRec **outline, DPoint position, int foldedCode);
void drawFlaggedInternalLine(PieceOutlineRec **outline, DPoint position);
void drawPieceAnnotation(AnnotRec *annot, DPoint position);
void drawPieceLabel(PatInstance **piece, int useLabelFont);
/* The label text of a piece: the size name, then ":" and the number (each when its option is
   on); the number is the garment copy, halved on folded fabric, plus the numbering base and the
   size's offset, and -1 stays as it is. */
void pieceLabelText(PatInstance **piece, char *label, int labelSize);
void drawGrainLine(PatInstance **piece);
void drawDrillMarks(PatInstance **piece);
void drawGrainCross(PatInstance **piece);

/* Mark shapes at a pixel point */
void drawVNotchMark(Point p);
void drawBarNotchMark(Point p);
void frameDot(Point p, short radius);
void paintDot(Point p, short radius);

/* The outline slot a pair code 9 to 12 draws beside the piece's own outline; nil otherwise. */
PieceOutlineRec **pairPartnerOutline(PatInstance **piece);

/* Whether the grain cross is shown for the piece; set by whoever owns the second flag byte.
   Default: never. */
extern bool (*gMrkGrainCrossShown)(PatInstance **piece);

#endif
