/*
 * types.h: the basic types and result codes of the toolbox layer.
 *
 * The programs' own code is written against a classic Mac-style toolbox; this header gives the
 * shapes every manager shares: result codes, four-character codes, length-prefixed strings,
 * 16-bit points and rectangles, pointers and handles. Each manager has its own header
 * (memory.h, pstrings.h, tbtime.h, files.h, resources.h, events.h, ...).
 *
 * Everything here is plain C-callable; the programs call it from everywhere.
 */
#ifndef VESTAMO_TOOLBOX_TYPES_H
#define VESTAMO_TOOLBOX_TYPES_H

#include <stdint.h>

typedef unsigned char Boolean;   /* 0 false, anything else true */
typedef int16_t OSErr;           /* 0 success, negative classic result codes */
typedef uint32_t OSType;         /* four-character code, first character most significant */
typedef OSType ResType;
typedef char *Ptr;               /* nonrelocatable block */
typedef Ptr *Handle;             /* pointer to the master pointer of a relocatable block */
typedef long Size;               /* byte count of a block */

typedef unsigned char Str255[256];  /* length byte then at most 255 characters */
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char *StringPtr;
typedef const unsigned char *ConstStringPtr;

struct Point {   /* platform point in pixels */
  short v;       /* vertical */
  short h;       /* horizontal */
};

struct Rect {    /* platform rectangle in pixels */
  short top;
  short left;
  short bottom;
  short right;
};

struct RGBColor {        /* colour of the drawing manager and of stored documents */
  unsigned short red;    /* 0 ... 65535 */
  unsigned short green;
  unsigned short blue;
};

struct TextStyle {       /* font, face, size and colour of text */
  short tsFont;          /* font number */
  unsigned char tsFace;  /* face bits: bold 1, italic 2, underline 4, ... */
  short tsSize;          /* size in points */
  RGBColor tsColor;      /* text colour */
};

/* Four-character code from a string literal: FOUR_CC('P','A','T','T'). */
#define FOUR_CC(a, b, c, d) \
  ((OSType)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
            ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

/* Result codes, with the classic numbers the programs test for. */
enum {
  noErr = 0,
  dirFulErr = -33,     /* directory full */
  dskFulErr = -34,     /* disk full */
  nsvErr = -35,        /* no such volume */
  ioErr = -36,         /* input/output error */
  bdNamErr = -37,      /* bad file name */
  fnOpnErr = -38,      /* file not open */
  eofErr = -39,        /* end of file reached */
  posErr = -40,        /* position before start of file */
  tmfoErr = -42,       /* too many files open */
  fnfErr = -43,        /* file not found */
  wPrErr = -44,        /* volume write-protected */
  fLckdErr = -45,      /* file locked */
  vLckdErr = -46,      /* volume locked */
  fBsyErr = -47,       /* file busy */
  dupFNErr = -48,      /* file already exists */
  opWrErr = -49,       /* file already open for writing */
  paramErr = -50,      /* bad parameter */
  rfNumErr = -51,      /* bad file reference number */
  permErr = -54,       /* permission denied */
  wrPermErr = -61,     /* no write permission */
  memFullErr = -108,   /* not enough memory */
  nilHandleErr = -109, /* handle was nil */
  memWZErr = -111,     /* block already freed */
  dirNFErr = -120,     /* directory not found */
  resNotFound = -192,  /* resource not found */
  resFNotFound = -193, /* resource file not found */
  mapReadErr = -199    /* resource file damaged */
};

#endif
