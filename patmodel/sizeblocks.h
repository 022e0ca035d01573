/*
 * sizeblocks.h: the per-size table of blocks that the piece commands fill and free.
 *
 * PROVISIONAL. Only the table is declared; the piece commands that fill it come with the edit
 * commands. The garment code clears it at start-up (initSizeTables).
 *
 * Owns gSizeBlocks.
 */
#ifndef VESTAMO_PATMODEL_SIZEBLOCKS_H
#define VESTAMO_PATMODEL_SIZEBLOCKS_H

#include "patmodel/sizename.h"
#include "platform/toolbox/types.h"

extern Handle gSizeBlocks[kMaxSizes];  /* one block per size, or nil; owned by the commands */

#endif
