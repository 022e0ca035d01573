/*
 * sizeblocks.cpp: storage of gSizeBlocks (provisional; see sizeblocks.h).
 */
#include "patmodel/sizeblocks.h"

Handle gSizeBlocks[kMaxSizes];
