/*
 * mrkrebuild.h: the outline transforms the marker file reader rebuilds missing outline slots
 * with. They default to the marker model's own (mirrorPieceOutline, makeFoldedPoly); a test may
 * put others in. Set to nil, a slot that would be rebuilt stays empty and the rebuild is
 * recorded in the command trace (mirrorOutlineCopy, makeFoldedPoly).
 */
#ifndef VESTAMO_MARKER_FILES_MRKREBUILD_H
#define VESTAMO_MARKER_FILES_MRKREBUILD_H

struct PieceOutlineRec;

/* The outline mirrored: code 1 left-right (about the vertical line through the middle of its
   box), code 2 top-bottom (about the horizontal one). */
extern PieceOutlineRec **(*gMrkMirrorOutline)(PieceOutlineRec **rec, int code);
/* The outline folded into two halves for orientation code (5 or 7; the pair flag clear, no
   offset): the first through firstHalf, the second returned; both nil when either cannot be
   made. partnerSame: the entry's partner is the entry after it. */
extern PieceOutlineRec **(*gMrkFoldOutline)(PieceOutlineRec **rec, PieceOutlineRec ***firstHalf,
                                            int code, int partnerSame);
PieceOutlineRec **mirrorOutlineCopy(PieceOutlineRec **rec, int code);
PieceOutlineRec **foldOutlineCopy(PieceOutlineRec **rec, PieceOutlineRec ***firstHalf, int code,
                                  int partnerSame);

#endif
