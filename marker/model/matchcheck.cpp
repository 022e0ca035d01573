/*
 * matchcheck.cpp: the provisional piece match check (see matchcheck.h).
 */
#include "marker/model/matchcheck.h"

#include "services/menubar/cmdtrace.h"

int checkPieceMatches(PatInstance **) {
  traceCmd("checkPieceMatches", 0, 0, 0, 0);
  return 1;
}
