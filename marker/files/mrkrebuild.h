/*
 * mrkrebuild.h: the outline transforms the marker file reader rebuilds missing outline slots
 * with. They belong to the marker model's outline transforms; start-up installs them here.
 * Until then a slot that would be rebuilt stays empty and the rebuild is recorded in the
 * command trace (mirrorOutlineCopy, makeFoldedPoly).
 */
#ifndef VESTAMO_MARKER_FILES_MRKREBUILD_H
#define VESTAMO_MARKER_FILES_MRKREBUILD_H

struct PieceOutlineRec;

/* The outline mirrored: code 1 about its horizontal middle line, 2 about its vertical one. */
extern PieceOutlineRec **(*gMrkMirrorOutline)(PieceOutlineRec **rec, int code);
/* The outline folded into two halves (the pair flag clear, no offset): the first through
   firstHalf, the second returned; both nil when either cannot be made. */
extern PieceOutlineRec **(*gMrkFoldOutline)(PieceOutlineRec **rec, PieceOutlineRec ***firstHalf);

#endif
