/*
 * sizeblocks.cpp: storage of gSizeBlocks (provisional; see sizeblocks.h).
 */
#include "design/commands/sizeblocks.h"

Handle gSizeBlocks[kMaxSizes];
