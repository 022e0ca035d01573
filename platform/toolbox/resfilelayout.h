/*
 * resfilelayout.h: the constants of the binary resource-file layout, shared by the reader
 * (resources.cpp, whose opening comment lays the layout out field by field) and the resource
 * compiler (tools/rescomp), which writes it.
 *
 * This header owns only the numbers; it holds no code.
 */
#ifndef VESTAMO_TOOLBOX_RESFILELAYOUT_H
#define VESTAMO_TOOLBOX_RESFILELAYOUT_H

#include <stdint.h>

enum {
  kResFileMagic = 0x56524553u,     /* "VRES" */
  kResFileVersion = 1,             /* the only layout so far; readers refuse any other */
  kResFileHeaderSize = 32,         /* bytes of the file header */
  kResEntrySize = 20,              /* bytes of one index entry */
  kResNoName = 0xFFFFFFFFu,        /* name offset of an unnamed resource */
  kResMaxCount = 32767             /* resources per file: counts are 16-bit signed to callers */
};

#endif
