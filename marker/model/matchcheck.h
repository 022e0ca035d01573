/*
 * matchcheck.h: whether a placed piece sits on its stripe and partner matches, as the overlap
 * check asks it. Until the matching links are built this records the call in the command trace
 * and reports no broken match.
 *
 * Owns nothing else; the match records are matchlink.h's.
 */
#ifndef VESTAMO_MARKER_MODEL_MATCHCHECK_H
#define VESTAMO_MARKER_MODEL_MATCHCHECK_H

struct PatInstance;

/* 1 when every match of the piece holds, 0 on the first that fails. */
int checkPieceMatches(PatInstance **inst);

#endif
