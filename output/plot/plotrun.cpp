/*
 * plotrun.cpp: the plot run with its repeat loop, and the verification of plot files (see
 * plotrun.h).
 */
#include "output/plot/plotrun.h"

#include <cmath>

#include "output/plot/plotdriver.h"
#include "output/plot/plotemit.h"
#include "output/plot/plotfile.h"
#include "patmodel/plotconfig.h"
#include "platform/toolbox/memory.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "storage/files/docfiles.h"

// Runs a plot by calling the emission through gEmitPlotProc, then, for two plotter types, reads
// the written file back and splits it into segments to check each against a byte limit. A failed
// check halves plotLength in the shared plot configuration and emits again, so emission must come
// before verification, which reads whatever file gLastPlotFile names.
EmitPlotProc gEmitPlotProc = emitPlotFile;

namespace {

/* The repeat stops after the emission whose page length fell below this (cm). */
constexpr double kShortestPage = 3;

bool isVerifiedType(int type) { return type == 16 || type == 21; }

double roundAway(double v) { return v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5); }

}  // namespace

int scanPlotSegment(const uint8_t *buf, long *segLen, long pos, long len) {
  if (pos >= len) {
    *segLen = 0;
    return 1;
  }
  // Starting two bytes in keeps both look-behinds inside this segment, so an "FF" cannot straddle
  // its start; the shortest ended segment is "FF;", length 3.
  for (long i = pos + 2; i < len; i++) {
    if ((buf[i] == ';' || buf[i] == '\r') && buf[i - 1] == 'F' && buf[i - 2] == 'F') {
      *segLen = i - pos + 1;
      return 0;
    }
  }
  *segLen = len - pos;
  return 1;
}

int verifyPlotFile(int deviceType) {
  short ref = 0;
  long saveQuiet = gQuietFileErrors;
  gQuietFileErrors = 1;
  int opened = openDocFile(gLastPlotFile.name, gLastPlotFile.vol, gLastPlotFile.dirID, &ref,
                           kOpenRead, kBufNone);
  gQuietFileErrors = saveQuiet;
  if (opened != 0) {  /* quiet: the platform's code, 0 for success */
    internalMessageC("Error finding plot file - cannot verify plot.");
    return 0;
  }
  long len = docFileLength(ref);
  if (len < 0) {
    closeDocFile(ref, gLastPlotFile.vol);
    internalMessageC("Error finding plot file - cannot verify plot.");
    return 0;
  }
  // An empty file still gets a one-byte block, skips the read and passes, having no segment to
  // measure.
  Ptr buf = NewPtr(len > 0 ? len : 1);
  if (allocFailed(buf)) {
    closeDocFile(ref, gLastPlotFile.vol);
    /* Unchecked is not passed: the plotter's buffer could overflow. */
    internalMessageC("Not enough memory to verify plot.");
    return 0;
  }
  long n = len;
  int read = len == 0 || readDocFile(ref, &n, buf) == 1;
  closeDocFile(ref, gLastPlotFile.vol);
  // n returns from the read as the byte count, so a short read fails like an unreadable file.
  if (!read || n != len) {
    DisposePtr(buf);
    internalMessageC("Error finding plot file - cannot verify plot.");
    return 0;
  }
  long limit = deviceType == 16 ? kSegLimitType16 : kSegLimitOther;
  const uint8_t *bytes = (const uint8_t *)buf;
  // With pos below len, seg is at least 1, so the loop always advances.
  for (long pos = 0; pos < len;) {
    long seg = 0;
    scanPlotSegment(bytes, &seg, pos, len);
    if (seg > limit) {
      DisposePtr(buf);
      return 0;
    }
    pos += seg;
  }
  DisposePtr(buf);
  return 1;
}

int runPlotJob(DPoint lo, DPoint hi) {
  gReplotPass = 0;
  if (gOutputKind == kOutputPrinter) gPlotUnitScale = 1.0;
  int result = gEmitPlotProc(lo, hi);
  if (!result) return 0;
  if (gOutputKind == kOutputPrinter) return result;
  if (!gCurPlotConfig || !*gCurPlotConfig) return result;
  int type = (*gCurPlotConfig)->deviceType;
  if (!isVerifiedType(type)) return result;

  // Taken before any halving; 50.8 is put back as 50.
  double saved = std::trunc((*gCurPlotConfig)->plotLength);
  bool giveUp = false;
  int passed = 0;
  for (;;) {
    passed = verifyPlotFile(type);
    if (passed || giveUp) break;
    // Halves round up: 25 / 2 = 12.5 gives 13.
    double shorter = roundAway((*gCurPlotConfig)->plotLength / 2);
    (*gCurPlotConfig)->plotLength = shorter;
    gReplotPass = 1;
    result = gEmitPlotProc(lo, hi);
    // Set after emitting, so the shortest-page file is still verified once before the loop ends.
    if (shorter < kShortestPage) giveUp = true;
  }
  if (!passed && giveUp)
    internalMessageC("Plot file did not pass verification. May have problems plotting");
  if (gCurPlotConfig && *gCurPlotConfig) (*gCurPlotConfig)->plotLength = saved;
  gReplotPass = 0;
  // Only the latest emission's result counts, and it must have succeeded as well as its file
  // having passed.
  return result && passed ? 1 : 0;
}
