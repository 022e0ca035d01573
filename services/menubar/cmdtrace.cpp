/*
 * cmdtrace.cpp: the command trace (see cmdtrace.h).
 */
#include "services/menubar/cmdtrace.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "services/ui/beeps.h"
#include "services/util/hooktrace.h"

namespace {

constexpr long kKeep = 64;
CmdTraceRec gaTrace[kKeep];
long gTraceTotal = 0;

} // namespace

void traceCmd(const char *zName, int32_t code, int32_t flagA, int32_t flagB, int32_t arg) {
  CmdTraceRec *p = &gaTrace[gTraceTotal % kKeep];
  strncpy(p->name, zName ? zName : "", sizeof p->name - 1);
  p->name[sizeof p->name - 1] = 0;
  p->code = code;
  p->flagA = flagA;
  p->flagB = flagB;
  p->arg = arg;
  gTraceTotal++;
  if (FILE *pFile = commandTraceFile()) {
    fprintf(pFile, "%s %d %d %d %d\n", p->name, (int)code, (int)flagA, (int)flagB, (int)arg);
    fflush(pFile);
  }
}

long cmdTraceCount(void) { return gTraceTotal; }

const CmdTraceRec *cmdTraceAt(long index) {
  if (index < 0 || index >= gTraceTotal || index < gTraceTotal - kKeep) return nullptr;
  return &gaTrace[index % kKeep];
}

void clearCmdTrace(void) { gTraceTotal = 0; }

long notBuiltCmd(const char *zName, int32_t a, int32_t b, int32_t c) {
  traceCmd(zName, a, b, c, 0);
  /* The file tells a stand-in from the command it stands for, so that a run of the whole
     program can find every input that reached one. */
  if (FILE *pFile = commandTraceFile()) {
    fprintf(pFile, "notBuiltCmd %.39s %d %d %d 0\n", zName ? zName : "", (int)a, (int)b, (int)c);
    fflush(pFile);
  }
  beepWithMessage(kBeepNotBuilt);
  return 0;
}
