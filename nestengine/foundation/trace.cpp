/*
 * trace.cpp: the engine's trace channel (provisional body, see trace.h).
 *
 * Owns the message count and a copy of the last message, cut to a fixed size.
 */
#include "nestengine/foundation/trace.h"

#include <stdio.h>

namespace {
int32_t nTraceMessages = 0;
char zTraceLast[512] = "";   /* the last message, cut to fit */
}  // namespace

int32_t trace_message(const char *zText, int32_t iArg1, int32_t iArg2) {
  (void)iArg1;
  (void)iArg2;
  nTraceMessages++;
  snprintf(zTraceLast, sizeof zTraceLast, "%s", zText ? zText : "");
  return 0;
}

int32_t trace_message_count(void) { return nTraceMessages; }

const char *trace_message_last(void) { return zTraceLast; }
