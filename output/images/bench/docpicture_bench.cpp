// The picture block of the document the drawing benchmark redraws (200 patterns of 300
// vertices, four graded outlines each), as every save makes it: recorded at zoom 1, played into
// a 550-pixel bitmap and compressed to JPEG. Also the capture steps alone.
#include <benchmark/benchmark.h>

#include "output/draw/bench/roundpats.h"
#include "output/draw/drawcolors.h"
#include "output/images/capture.h"
#include "output/images/docpicture.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "services/prefs/windowprefs.h"
#include "services/util/environment.h"

namespace {

void makeDocument() {
  gColorOn = 1;
  initDrawColors();
  gCurPatDoc = newPatDoc();
  for (int i = 0; i < kPats; i++) addRoundPat(60 + (i % 20) * 100.0, 60 + (i / 20) * 100.0, 40);
}

void docPictureBlock(benchmark::State &state) {
  makeDocument();
  long bytes = 0;
  for (auto _ : state) {
    PicHandle pic = makePatDocPicture();
    if (!pic) {
      state.SkipWithError("no picture");
      break;
    }
    PicHandle meta = pictToEnhMetafile(pic, 0);
    KillPicture(pic);
    Ptr dib = renderMetafileToDIB(meta, 1, 0, 1.0, 1.0);
    KillPicture(meta);
    int32_t size = 0;
    Ptr jpeg = dibToJPEGMem(dib, 80, &size, 1, 1);
    bytes = size;
    DisposePtr(dib);
    DisposePtr(jpeg);
  }
  state.counters["jpeg_bytes"] = (double)bytes;
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = nullptr;
}

void jpegOf550(benchmark::State &state) {
  Ptr dib = newDIB(550, 293, 32);
  for (auto _ : state) {
    int32_t size = 0;
    Ptr jpeg = dibToJPEGMem(dib, 80, &size, 1, 1);
    benchmark::DoNotOptimize(jpeg);
    DisposePtr(jpeg);
  }
  DisposePtr(dib);
}

}  // namespace

BENCHMARK(docPictureBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(jpegOf550)->Unit(benchmark::kMillisecond);
