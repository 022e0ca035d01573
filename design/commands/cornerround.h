/*
 * cornerround.h: rounding the selected corner (menu 1004 item 8, command 22, dialog 437).
 *
 * The two edges at the corner are cut at the two lengths from it; the corner moves to where
 * the angle bisector meets the line between the points 45 % of each cut length from it, and the
 * two short edges become one spline through the cut points and the moved corner.
 *
 * Owns the two lengths kept between uses and the dialog.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_CORNERROUND_H
#define VESTAMO_DESIGN_COMMANDS_CORNERROUND_H

#include <stdint.h>

struct VertexRec;

enum { kRoundCornerDialogId = 437, kCodeRoundCorner = 22 };

extern double gRoundCornerLen1;  /* centimetres (shown in the document's unit), kept */
extern double gRoundCornerLen2;

/* 1 when v may be rounded: no dart vertex, no split end, neither edge a split end. */
int isPlainVertex(VertexRec *v);
/* Dialog 437 over the two lengths: 1 when OK stored them. */
int runRoundCornerDialog(void);
/* The rounding of v by the two lengths in centimetres; 1, or 0 with a beep or an internal
   message (the caller's recorder restores the document). */
int roundCornerAt(VertexRec *v, double len1, double len2);
/* Command 22's body: the dialog, then the selected vertex rounded. */
int roundCorner(void);

#endif
