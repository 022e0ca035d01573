/*
 * fileheader.h: the header that begins every native file, and the file versions.
 *
 *   OFFSET  SIZE  FIELD
 *   0       2     version, big-endian unsigned 16-bit
 *   2       1     flag byte (gNeedsFPU when written; unused when read); only from version 1012
 *   3       4     tag: three letters and 'W' ('PATW' pattern document, 'GARW' garment,
 *                 'GRLW' grade-rule file); only from version 3000; readers check the first three
 *
 * The version is the one switch by which every reader decides which fields a file holds: an
 * optional field is read only when gReadFileVersion reaches its threshold (the table below),
 * else the reader supplies the default. Files are always written in the current version with
 * every field: writing an older number over the current layout would give a file that no
 * reader reads back field for field, so a document's target version is not honoured.
 *
 * Accepted on reading: 3000 ... 3134. Older layouts (before the tag and the section index) are
 * refused, newer ones hold fields this program does not know.
 */
#ifndef VESTAMO_STORAGE_FILES_FILEHEADER_H
#define VESTAMO_STORAGE_FILES_FILEHEADER_H

#include "platform/toolbox/types.h"

enum {
  kCurFileVersion = 3134,    /* written by every writer */
  kMinFileVersion = 3000,    /* the oldest version the readers accept */
  kFlagByteVersion = 1012,   /* the flag byte is present from here */

  /* Messages of the acceptance test */
  kErrVersionTooOld = 26,    /* string list 1000; also a header that cannot be read */
  kErrVersionTooNew = 16,    /* string list 1000, parameter "(version N)" */
  kMsgNotPatDoc = 41,        /* string list 1001: the tag is not a pattern document's */
  kMsgNotGrlFile = 42        /* string list 1001: the tag is not a grade-rule file's */
};

/* Version thresholds of the pattern document: the field is in files of this version on. */
enum {
  kVerTagAndIndex = 3000,    /* tag, section index, current record layouts */
  kVerParentLink = 3001,     /* parent link of a linked copy; owner of an attached annotation */
  kVerAttachLists = 3002,    /* a pattern's attachment lists */
  kVerOutSetting22 = 3003,
  kVerAnnotIndex = 3004,     /* annotation index list; trailer's second id counter */
  kVerOutSettings44 = 3005,  /* output settings 44 and 45 */
  kVerPatFlags2 = 3006,      /* pattern flag byte 2 */
  kVerCutLine = 3007,
  kVerPointInfo = 3008,      /* point information records and their counter */
  kVerOutSettings5 = 3009,   /* output settings 5, 6 and 23 */
  kVerOutSettings46 = 3010,  /* output settings 46 to 50; older device types 11+ move up one */
  kVerAttachLinkBytes = 3012,
  kVerGRuleKind = 3013,      /* grade rule kind, reference offset, second per-size array */
  kVerOutSettings27 = 3014,  /* output settings 27 to 38 */
  kVerPatFlags3 = 3017,      /* pattern flag byte 3; second and third grade-rule slots */
  kVerDateStamp1 = 3018,
  kVerDateStamp2 = 3019,
  kVerVertexShort = 3020,
  kVerVertexAttr12 = 3021,
  kVerVertexAttr34 = 3022,
  kVerSeamBits = 3023,
  kVerCurveRuleSlots = 3024,
  kVerVertexAttr5 = 3025,
  kVerVertexAttr6 = 3026,
  kVerVertexAttr7 = 3027,
  kVerLinkByte = 3028,       /* link byte of a linked copy and of an attached annotation */
  kVerOutSettings24 = 3029,  /* output settings 24 and 25 */
  kVerPatFlags32 = 3030,
  kVerOutSetting26 = 3031,
  kVerPatColor = 3032,
  kVerSizeFlags = 3033,      /* pattern size flags; annotation ids kept as stored */
  kVerGroupLink = 3034,
  kVerSplineFixed = 3035,
  kVerFlag04Kept = 3036,     /* flag 0x04 of the 32-bit flags kept (older: becomes 0x20) */
  kVerGrainPoints = 3037,
  kVerPreview = 3100,        /* preview picture block after the tag */
  kVerVertexParams = 3110,
  kVerDimEndKinds = 3115,
  kVerPatScale = 3116,
  kVerOutSetting10 = 3117,
  kVerOutSettings39 = 3118,  /* output settings 39 to 42 */
  kVerImages = 3120,
  kVerImageAttach = 3121,
  kVerImageSize = 3122,
  kVerOutSetting11 = 3123,
  kVerImageIndex = 3124,
  kVerCopyLinkByte2 = 3125,
  kVerImageStrings = 3126,
  kVerLongIndexIds = 3127,   /* 32-bit ids in the section index (older: 16-bit) */
  kVerEdgeFlags = 3128,
  kVerSavedStates = 3130,    /* section index record count; saved states and descriptions */
  kVerStateComment = 3131,
  kVerDimValue = 3132,
  kVerOutSetting51 = 3133,
  kVerOutSetting52 = 3134
};

extern long gReadFileVersion;   /* the version of the file being read */
extern long gWriteFileVersion;  /* the version being written */

/* Writes version and flag byte (the caller writes the tag with writeFileTag); sets
   gWriteFileVersion. 1 or 0. */
int writeFileHeader(short ref);

/* Reads the version, and the flag byte from version 1012 on; the version (0 to 65535, the
   stored 16 bits unsigned), or -1 when a byte is missing. The tag is the caller's to read. */
long readFileHeader(short ref);

/* The acceptance test of the document readers: reads the header and, from version 3000 on,
   the tag, whose first three letters must be c1 c2 c3 (else message tagMessage); refuses
   versions outside 3000 ... 3134 with their errors. Sets gReadFileVersion and *versionOut and
   returns 1 for an accepted file; 0 after showing why not. Nothing after the header is read. */
int acceptFileHeader(short ref, unsigned char c1, unsigned char c2, unsigned char c3,
                     short tagMessage, long *versionOut);

#endif
