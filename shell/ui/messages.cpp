/*
 * messages.cpp: the provisional doMessage (see messages.h).
 */
#include "shell/ui/messages.h"

#include <stdio.h>

// Counts each message number passed in, remembers the latest and prints it; clearing resets count
// and number.
long gMessageCount = 0;
short gLastMessage = 0;

void doMessage(short n) {
  gMessageCount++;
  gLastMessage = n;
  fprintf(stderr, "Message %d\n", static_cast<int>(n));
}

void clearMessageLog(void) {
  gMessageCount = 0;
  gLastMessage = 0;
}
