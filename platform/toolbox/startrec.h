/*
 * startrec.h: the start of the toolbox layer (VORIZEDA is this layer's name where a program
 * starts it) and the start record the program fills for it.
 *
 * The program fills a StartRec and hands it to tbStartLayer once, after its frame stands: the
 * record carries the scrap's exchange procedure (the program's layerCallback), the resource-type
 * procedure (resTypeCallback, as getResTypeCallback returns it) with the resource types it
 * answers for, the command line (gCmdLine) and the start folder. initStartHooks puts the two
 * hook procedures in the record, identityHook (returns its argument) and nullHook (does
 * nothing); tbStopLayer and clearStartHooks undo it all at quit.
 *
 * The layer calls the resource-type procedure once for each resource of a listed type when the
 * resource is loaded, with the type's index in the list and the resource's bytes, so that the
 * program can bring data it stores in another byte order to its own.
 *
 * The Windows-only fields of the record (instance, frame and client windows, accelerators,
 * window class names) have no meaning in the one-surface toolbox and are left out.
 *
 * Owns the started record's procedures, types and command line.
 */
#ifndef VESTAMO_TOOLBOX_STARTREC_H
#define VESTAMO_TOOLBOX_STARTREC_H

#include <stdint.h>

#include "platform/toolbox/sysclip.h"
#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kStartRecVersion = 0x0103, kStartResTypes = 9, kCmdLineBytes = 1024 };

typedef void *(*IdentityHookProc)(void *arg);
typedef void (*NullHookProc)(void);
/* (index of the type in the start record's list, the resource's bytes, their count): 1 when the
   resource was handled. */
typedef long (*ResTypeProc)(short index, Ptr data, long size);

typedef struct StartRec {
  uint16_t recSize;  /* sizeof (StartRec) */
  uint16_t version;  /* kStartRecVersion */
  IdentityHookProc identityHook;
  NullHookProc nullHook;
  ScrapExchangeProc layerCallback;      /* installed as the scrap's exchange procedure */
  ResTypeProc resTypeCallback;          /* nil: resources load as stored */
  OSType resTypes[kStartResTypes];      /* the types resTypeCallback answers for; 0 ends early */
  const char *cmdLine;                  /* gCmdLine; nil for none */
  const char *startDir;                 /* the current folder at start */
} StartRec;

void *identityHook(void *arg);  /* arg */
void nullHook(void);            /* nothing */
/* The two hook procedures into rec; clearStartHooks takes them from the running layer. */
void initStartHooks(StartRec *rec);
void clearStartHooks(void);

/* Starts the layer with rec: 0, starting nothing, for a nil record or one of another size or
   version; 1 otherwise. A second start replaces the first. */
int tbStartLayer(const StartRec *rec);
void tbStopLayer(void);          /* the exchange and resource-type procedures go */
Boolean tbLayerStarted(void);
const char *tbCmdLine(void);     /* the started record's command line; "" before the start */
IdentityHookProc tbIdentityHook(void);  /* nil when cleared */
NullHookProc tbNullHook(void);

/* Resource loading calls it: runs the resource-type procedure when type is listed. */
void tbResourceLoaded(ResType type, Ptr data, long size);

#ifdef __cplusplus
}
#endif

#endif
