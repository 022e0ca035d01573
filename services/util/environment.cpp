/*
 * environment.cpp: the machine facts of start-up (see environment.h).
 */
#include "services/util/environment.h"

SysEnvRec gSysEnv = {};
unsigned char gColorOn = 0;
unsigned char gNeedsFPU = 0;
unsigned char gHasWaitEvent = 0;
unsigned char gHasGestalt = 0;
