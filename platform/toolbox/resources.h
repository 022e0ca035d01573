/*
 * resources.h: the resource manager of the toolbox layer.
 *
 * Each program has one resource file, compiled at build time by tools/rescomp from the readable
 * sources under resources/. It holds the program's menus, dialog and alert templates, string
 * lists, pictures and cursors, each addressed by a four-character type and a 16-bit number, and
 * optionally named.
 *
 * Open files form a chain in the order they were opened; the most recently opened one is current.
 * GetResource and its relatives search from the current file back to the first one opened; the
 * Get1 forms look in the current file only. A loaded resource is a handle of the memory manager
 * that belongs to the resource manager: asking again gives the same handle; ReleaseResource gives
 * it back (and frees it), DetachResource hands it over to the caller, and closing the file frees
 * what is still attached. Never DisposeHandle an attached resource.
 *
 * ResError() gives the result of the last call: noErr, resNotFound (-192) for a missing resource,
 * resFNotFound (-193) for a reference that names no open file, mapReadErr (-199) for a damaged
 * file, fnfErr (-43) / permErr (-54) / ioErr (-36) when the file cannot be read, memFullErr (-108).
 *
 * This file owns the file chain, the lookup and the string-list accessors; the layout of each kind
 * of template belongs to the manager that uses it (dialogs, menus, pictures, ...), and what the
 * program does without its resource file belongs to the shell.
 */
#ifndef VESTAMO_TOOLBOX_RESOURCES_H
#define VESTAMO_TOOLBOX_RESOURCES_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char **StringHandle;  /* handle to a length-prefixed string */

/* Resource types whose layout is settled here */
enum {
  kStrListResType = FOUR_CC('S', 'T', 'R', '#'),  /* 16-bit count, then that many length-prefixed
                                                     strings, back to back */
  kStringResType = FOUR_CC('S', 'T', 'R', ' '),   /* one length-prefixed string */
  kMapCharsResType = FOUR_CC('M', 'A', 'P', 'C'), /* 256-byte character translation table */
  kVersionResType = FOUR_CC('v', 'e', 'r', 's')   /* version: bytes 0-2 major, minor, fix; byte 3
                                                     0; bytes 4-5 region code; then the short and
                                                     the long version text, length-prefixed */
};

/* Opening and closing resource files */
OSErr OpenResFilePath(const char *zPath, short *pRefNum); /* opens, checks and makes current;
                                                            *pRefNum is -1 on failure */
OSErr OpenAppResFile(const char *zFileName, short *pRefNum); /* the program's own file: the path
                                                            in VESTAMO_RESOURCE_FILE when set, else
                                                            zFileName beside the executable */
void CloseResFile(short refNum);        /* frees its attached resources; the file opened before it
                                           becomes current when it was current */
short CurResFile(void);                 /* -1 when no file is open */
void UseResFile(short refNum);          /* resFNotFound when refNum is not open */
OSErr ResError(void);

/* Getting resources */
Handle GetResource(ResType theType, short theID);        /* nil and resNotFound when absent */
Handle Get1Resource(ResType theType, short theID);       /* the current file only */
Handle GetNamedResource(ResType theType, ConstStringPtr name); /* names compare byte for byte */
short CountResources(ResType theType);                   /* in the whole chain */
Handle GetIndResource(ResType theType, short index);     /* 1 .. CountResources, current file
                                                            first, by number within a file */
void GetResInfo(Handle theResource, short *pID, ResType *pType, StringPtr name); /* any out
                                                            pointer may be nil; name is empty for
                                                            an unnamed resource */
void ReleaseResource(Handle theResource); /* frees an attached resource */
void DetachResource(Handle theResource);  /* the caller now owns the handle */

/* Strings */
void GetIndString(StringPtr theString, short strListID, short index); /* entry index (from 1) of
                                                            'STR#' strListID; empty when the list or
                                                            the entry is absent */
StringHandle GetString(short strID);    /* 'STR ' strID, attached like any resource */

#ifdef __cplusplus
}
#endif

#endif
