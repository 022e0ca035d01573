/*
 * environment.cpp: the machine facts of start-up (see environment.h).
 */
#include "shell/app/environment.h"

#include <stdlib.h>

#include "shell/app/eventloop.h"
#include "shell/ui/alerts.h"
#include "shell/util/layerinfo.h"

SysEnvRec gSysEnv = {};
unsigned char gColorOn = 0;
unsigned char gNeedsFPU = 0;
unsigned char gHasWaitEvent = 0;
unsigned char gHasGestalt = 0;

namespace {

const short kErrNeedsFPU = 25;  /* entry of the error list: no floating-point unit */

} // namespace

void checkEnvironment(void) {
  SysEnvirons(2, &gSysEnv);
  gColorOn = gSysEnv.hasColorQD ? 1 : 0;
  gHasWaitEvent = layerRoutineAvailable(0xA860) ? 1 : 0;
  gHasGestalt = layerRoutineAvailable(0xA1AD) ? 1 : 0;
  if (gNeedsFPU && !gSysEnv.hasFPU) {
    static const unsigned char kEmpty[1] = {0};
    errorMessage(kErrNeedsFPU, kEmpty);
    exit(1);
  }
  gInBackground = 0;
}
