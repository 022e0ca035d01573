/*
 * sysenv.h: what the layer tells a program about the machine and about itself at start.
 *
 * SysEnvirons fills the environment record (version 2 and later): this layer always draws in
 * colour, and the processor's floating point is always there. tbRoutineAvailable answers
 * whether the layer provides a routine of the classic call numbers; this layer has the waiting
 * event call (0xA860) and the capability query (0xA1AD), and says no for every number it does
 * not know.
 *
 * Gestalt is that capability query. The layer answers three selectors: the file system's
 * attributes ('fs  ', bit 0x02: files can exchange their contents, which FSpExchangeFiles does
 * on every volume), the folder services ('fold', bit 0x01: special folders can be found) and
 * the high-level events ('evnt', bit 0x01: they are delivered, highlevel.h); any other
 * selector is unknown. The queries are counted for tests.
 *
 * This file owns the record's contents, the routine table and the capability answers.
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

enum {
  gestaltUndefSelectorErr = -5551,  /* the selector is not known */
  gestaltFSExchangeFiles = 0x02,    /* bit of the 'fs  ' answer */
  gestaltFindFolderPresent = 0x01,  /* bit of the 'fold' answer */
  gestaltAppleEventsPresent = 0x01  /* bit of the 'evnt' answer */
};
#define gestaltFSAttr FOUR_CC('f', 's', ' ', ' ')
#define gestaltFindFolderAttr FOUR_CC('f', 'o', 'l', 'd')
#define gestaltAppleEventsAttr FOUR_CC('e', 'v', 'n', 't')

OSErr Gestalt(OSType selector, long *response);
long tbGestaltQueries(void);  /* Gestalt calls since the program started */

#ifdef __cplusplus
}
#endif

#endif
