/*
 * cuterase.cpp: erasing the drawn cut line (see cuterase.h).
 */
#include "output/draw/cuterase.h"

#include "patmodel/seam.h"

void eraseCutLine(PatRec **) {}

void installCutLineEraser(void) { gEraseCutLineHook = eraseCutLine; }
