/*
 * seamforms.cpp: fold ends, seam widths across rings and the output swaps (see seamforms.h).
 */
#include "patmodel/seamforms.h"

#include "geometry/cutlineswap.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/pattern.h"

bool findTwoMarkedVertices(VertexRec *ring, VertexRec **first, VertexRec **second) {
  *first = *second = nullptr;
  if (!ring) return false;
  VertexRec *v = ring;
  do {
    if (v->flags2 & kVFlag2MirrorEnd) {
      if (!*first) {
        *first = v;
      } else {
        *second = v;
        break;
      }
    }
    v = v->next;
  } while (v && v != ring);
  if (!*first || !*second) return false;
  return (*first)->next != *second && (*first)->prev != *second;
}

bool copyEdgeSeamWidths(VertexRec *a, VertexRec *b) {
  if (!a || !b) return false;
  VertexRec *va = a, *vb = b;
  do {
    if (va->outEdge && vb->outEdge) vb->outEdge->seamWidth = va->outEdge->seamWidth;
    va = va->next;
    vb = vb->next;
  } while (va && vb && vb != b);
  return va == a && vb == b;
}

bool useCutLineForOutput(PatRec **pat) {
  if (!pat || !(*pat)->cutLine) return false;
  PatRec **decider = ((*pat)->attrs & kAttrLinkedCopy) && (*pat)->parent ? (*pat)->parent : pat;
  if (!((*decider)->seamMode & kSeamCutLineOutput)) return false;
  swapForOutput(pat);
  return true;
}

void swapForOutput(PatRec **pat) {
  swapSewCutLines(pat);
  (*pat)->seamMode |= kSeamExchanged;
}
