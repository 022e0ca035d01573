// One recorded command on the selected patterns of a document of many 300-vertex patterns:
// the snapshot, the push onto a full undo list (dropping its oldest record) and the
// redirection of the older records, with a callback that moves the selected vertices of the
// selected patterns (so that the figure is the recorder's, not the command's).
#include <benchmark/benchmark.h>

#include <math.h>

#include <vector>

#include "design/commands/undocmd.h"
#include "geometry/bound.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"

namespace {

std::vector<PatRec **> gSelectedPats;

void addCircle(double cx, double cy, int n) {
  PatRec **pat = newPat();
  Handle h = NewHandle((Size)(n * sizeof(DPoint)));
  DPoint *pts = (DPoint *)*h;
  for (int i = 0; i < n; i++) {
    double a = 2 * M_PI * i / n;
    pts[i] = DPoint{cx + 40 * cos(a), cy + 40 * sin(a)};
  }
  VertexRec *ring = makeBoundFromPts(pat, n, h);
  DisposeHandle(h);
  addPatWithBound(gCurPatDoc, pat, ring, 0);
  deselectPat(pat, 1);
}

/* The recorder keeps the document's pattern objects and snapshots copies of the selected
   ones, so the handles taken before the first command stay the ones to move. */
int32_t nudgeSelected(CmdArgsRec) {
  for (PatRec **p : gSelectedPats) {
    VertexRec *v = (*p)->outline;
    do {
      if (v->flags & kVFlagSel1) v->pos.x += 0.001;
      v = v->next;
    } while (v != (*p)->outline);
  }
  return 1;
}

/* range(0): patterns in the document, range(1): selected patterns, spread evenly over the
   list so that no walk that stops at the first selected one is favoured. */
void BM_RecordedCommand(benchmark::State &state) {
  RgnHandle r = NewRgn();  /* the toolbox's default port, made on first use */
  DisposeRgn(r);
  gCurPatDoc = newPatDoc();
  const int pats = (int)state.range(0), selected = (int)state.range(1);
  for (int i = 0; i < pats; i++) addCircle(100.0 * (i % 20), 100.0 * (i / 20), 300);
  gSelectedPats.clear();
  const int step = pats / selected;
  int k = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next, k++)
    if (k % step == step / 2 && (int)gSelectedPats.size() < selected) {
      selectPatNodes(p, 1);
      gSelectedPats.push_back(p);
    }
  for (int i = 0; i < 20; i++) doUndoableCmd(8, 0, 0, nudgeSelected, cmdArgs(0));  /* full list */
  for (auto _ : state) benchmark::DoNotOptimize(doUndoableCmd(8, 0, 0, nudgeSelected, cmdArgs(0)));
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = nullptr;
  gSelectedPats.clear();
}
BENCHMARK(BM_RecordedCommand)
    ->ArgsProduct({{50, 200}, {1, 4, 16}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
