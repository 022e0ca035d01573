/*
 * environment.h: what the start-up learns about the machine and the toolbox layer it runs on.
 *
 * Start-up's environment check (checkEnvironment, shell/app/init.h) has the layer fill gSysEnv
 * (record version 2), asks whether the layer has the waiting event call and the capability
 * query, and stops the program with message 25 when it needs a floating-point unit (gNeedsFPU)
 * the machine does not report. gNeedsFPU is also the byte the native file header carries;
 * nothing in the program sets it.
 *
 * Owns gSysEnv, gColorOn, gNeedsFPU, gHasWaitEvent and gHasGestalt.
 */
#ifndef VESTAMO_SERVICES_UTIL_ENVIRONMENT_H
#define VESTAMO_SERVICES_UTIL_ENVIRONMENT_H

#include "platform/toolbox/sysenv.h"

extern SysEnvRec gSysEnv;            /* filled at start */
extern unsigned char gColorOn;       /* the machine draws in colour */
extern unsigned char gNeedsFPU;      /* nonzero: the program needs a floating-point unit */
extern unsigned char gHasWaitEvent;  /* the layer has the waiting event call (0xA860) */
extern unsigned char gHasGestalt;    /* the layer has the capability query (0xA1AD) */

#endif
