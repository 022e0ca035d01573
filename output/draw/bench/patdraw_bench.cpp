// One full redraw of 200 patterns of 300 vertices each with four graded outlines (five sizes),
// into a 32-bit offscreen world at zoom 1: unlayered (outlines only) and layered (with the
// blended fills), with the corner rings of a new document's display and without them.
#include <benchmark/benchmark.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "output/draw/bench/roundpats.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/drawcolors.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/patdraw.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/offscreen.h"
#include "services/prefs/windowprefs.h"
#include "services/util/environment.h"

namespace {

void fullRedraw(benchmark::State &state) {
  gColorOn = 1;
  initDrawColors();
  gBufferedDrawing = (unsigned char)state.range(0);
  gCurPatDoc = newPatDoc();
  if (!state.range(1)) (*(*gCurPatDoc)->state)->dispA &= (uint8_t)~kDispACornerMarks;
  for (int i = 0; i < kPats; i++) addRoundPat(60 + (i % 20) * 100.0, 60 + (i / 20) * 100.0, 40);
  Rect bounds = {0, 0, 1100, 2100};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != 0) {
    state.SkipWithError("no world");
    return;
  }
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld((CGrafPtr)world, nullptr);
  std::vector<PatRec **> pats;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) pats.push_back(p);
  for (auto _ : state) {
    EraseRect(&bounds);
    for (size_t i = pats.size(); i-- > 0;) {
      drawPat(pats[i]);
      drawCutLine(pats[i]);
      drawGradedOutlines(pats[i]);
    }
  }
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = nullptr;
}

}  // namespace

BENCHMARK(fullRedraw)
    ->ArgNames({"layered", "corners"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);
