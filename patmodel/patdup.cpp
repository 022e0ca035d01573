/*
 * patdup.cpp: pattern copies (see patdup.h).
 */
#include "patmodel/patdup.h"

#include <string.h>

#include "geometry/bound.h"
#include "geometry/cutlineswap.h"
#include "patmodel/darts.h"
#include "patmodel/dims.h"
#include "patmodel/innerpts.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/ringcopy.h"
#include "patmodel/sizelist.h"
#include "patmodel/split.h"
#include "platform/toolbox/memory.h"
#include "shell/ui/memfail.h"

/* Copies the bits of mask from src to dst, set or cleared as in src. */
static uint8_t copyBits(uint8_t dst, uint8_t src, uint8_t mask) {
  return (uint8_t)((dst & ~mask) | (src & mask));
}

/* The copy's cut line and cut-line darts, copied with both patterns' lines exchanged so that
   the ring-copy routines see them as outlines. 1, or 0 with the copy without a cut line. */
static int copyCutLine(PatRec **src, PatRec **copy) {
  swapSewCutLines(src);
  swapSewCutLines(copy);
  int ok = copyPatDarts((*src)->darts, copy);
  VertexRec *ring = ok ? copyBoundToPat((*src)->outline, copy) : nullptr;
  if (ring) {
    (*copy)->outline = ring;
    if ((*copy)->innerPoints) copyBoundDartMarks((*src)->innerPoints, (*copy)->innerPoints, 3);
  } else {
    disposeDartList((*copy)->darts);
    (*copy)->darts = nullptr;
    ok = 0;
  }
  swapSewCutLines(copy);
  swapSewCutLines(src);
  return ok;
}

int dupPat(PatRec **src) {
  PatRec **copy = newPat();
  if (copy == nullptr) return 0;
  if (!addBlankDarts(src, copy)) {
    disposePat(copy);
    return 0;
  }
  VertexRec *ring = copyBoundToPat((*src)->outline, copy);
  if (!addPatWithBound(gCurPatDoc, copy, ring, ((*src)->attrs & kAttrOpen) != 0)) return 0;
  /* From here the copy is listed: a failure deletes it again. */
  bool ok = copySplitToPat(src, copy) && copyPatPoints(src, copy) && copyPatDims(src, copy);
  if (ok && (*src)->name) {
    size_t n = strlen((*src)->name) + 1;
    char *name = (char *)NewPtr((Size)n);
    if (allocFailed(name)) {
      ok = false;
    } else {
      memcpy(name, (*src)->name, n);
      DisposePtr((Ptr)(*copy)->name);
      (*copy)->name = name;
    }
  }
  if (ok && (*src)->cutLine) ok = copyCutLine(src, copy) != 0;
  if (!ok) {
    deletePat(copy, 0);
    return 0;
  }
  PatRec *s = *src, *c = *copy;
  c->pendingOffset = s->pendingOffset;
  c->rotCos = s->rotCos;
  c->rotSin = s->rotSin;
  (*gCurPatDoc)->nextPatId--;
  c->id = s->id;
  c->grainStart = s->grainStart;
  c->grainEnd = s->grainEnd;
  c->grainArrow = s->grainArrow;
  c->attrs = copyBits(c->attrs, s->attrs, 0x02 | 0x04);
  c->seamMode = copyBits(c->seamMode, s->seamMode, 0x01 | 0x02 | 0x04);
  c->upkeep = copyBits(c->upkeep, s->upkeep, 0x02 | 0x04 | 0x10 | 0x20 | 0x40 | 0x80);
  c->status = copyBits(c->status, s->status, kStatusSeamStale);
  if (s->seamMode & 0x10) c->seamMode |= 0x10;
  if (s->seamMode & 0x40) c->seamMode |= 0x40;
  else if (s->seamMode & 0x20) c->seamMode |= 0x20;
  c->options = s->options;
  c->colorIndex = s->colorIndex;
  c->color = s->color;
  if (s->cutLine && (s->status & kStatusSeamShown)) {
    c->status |= kStatusSeamShown;
    makePatRgn(copy);
  }
  c = *copy;
  s = *src;
  c->modTime = s->modTime;
  c->createTime = s->createTime;
  c->shrinkAlong = s->shrinkAlong;
  c->shrinkAcross = s->shrinkAcross;
  if (s->sizeList && c->sizeList) copySizeFlags(s->sizeList, c->sizeList);
  c->status &= (uint8_t)~kStatusSel1;
  return 1;
}
