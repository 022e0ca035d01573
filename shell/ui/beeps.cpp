/*
 * beeps.cpp: provisional beep explanations (see beeps.h).
 */
#include "shell/ui/beeps.h"

short gLastBeepMessage = 0;
long gBeepCount = 0;

void beepWithMessage(short n) {
  gLastBeepMessage = n;
  gBeepCount++;
}

void clearBeepLog(void) {
  gLastBeepMessage = 0;
  gBeepCount = 0;
}
