/*
 * sysenv.h: what the layer tells a program about the machine and about itself at start.
 *
 * SysEnvirons fills the environment record (version 2 and later): this layer always draws in
 * colour, and the processor's floating point is always there. tbRoutineAvailable answers
 * whether the layer provides a routine of the classic call numbers; this layer has the waiting
 * event call (0xA860) and the capability query (0xA1AD), and says no for every number it does
 * not know.
 *
 * This file owns the record's contents and the routine table.
 */
#ifndef VESTAMO_TOOLBOX_SYSENV_H
#define VESTAMO_TOOLBOX_SYSENV_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct SysEnvRec {
  short environsVersion;  /* version of the record filled */
  short machineType;
  short systemVersion;    /* 0x0710 style: major, minor, fix */
  short processor;
  Boolean hasFPU;
  Boolean hasColorQD;
  short keyBoardType;
  short atDrvrVersNum;
  short sysVRefNum;
};

enum { envVersRequested = -5501 /* versions below 1 */, envBadVers = -5502 /* above 2 */ };

OSErr SysEnvirons(short versionRequested, struct SysEnvRec *theWorld);
Boolean tbRoutineAvailable(uint16_t routineNumber);

#ifdef __cplusplus
}
#endif

#endif
