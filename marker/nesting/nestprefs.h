/*
 * nestprefs.h: the program-wide defaults of the automatic-nesting settings, the settings file
 * "Vestamo KV Prefs 10.1" that keeps them in the preferences folder, the server folder and the
 * order-dump switch, and the named views of a marker's nesting settings.
 *
 * The file has no header: thirteen big-endian fields in a fixed order (time limit, minimum
 * yield, stop yield, version limit, product index, combination, save-when-done byte, section
 * gap, section marks, multi-pass byte, two further lengths, the server folder as a
 * length-prefixed string), 55 bytes plus the folder's length. Other installations read the same
 * layout, so it carries no version field; a file with a value out of range counts as damaged.
 *
 * The dialog that edits these settings lives in nestsettingsdlg.h.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTPREFS_H
#define VESTAMO_MARKER_NESTING_NESTPREFS_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct MrkDoc;

/* Defaults a new marker takes, in the file's order. */
struct NestDefaults {
  int32_t timeMin;              /* run time limit, minutes (at least 1) */
  int32_t minYield;             /* whole percent, 0 .. 100 */
  int32_t stopYield;            /* whole percent, 0 .. 100 */
  int32_t versionLimit;         /* at least 1 */
  int32_t productIndex;         /* 0 .. kNestProductCount - 1, index into menu 131 */
  int32_t combiType;            /* 0 chain, 1 gear, 2 mix */
  uint8_t saveWhenDone;         /* 0 or 1 */
  double sectionGap;            /* centimetres, finite, not negative */
  int32_t sectionMarks;         /* 0 or 1 */
  uint8_t multiPass;            /* 0 or 1 */
  double lengthB, lengthC;      /* centimetres, finite, not negative */
};

enum { kNestProductCount = 19, kNestPrefsFixedBytes = 54 };

extern const NestDefaults kNestBuiltInDefaults;  /* 30, 0, 100, 15, 0, 1, 1, 0.0, 0, 0, 0.0, 10.0 */
extern NestDefaults gNestDefaults;
extern Str255 gServerFolder;    /* the server folder; empty: the server mode is off */
extern uint8_t gNestDumpOrder;  /* the engine writes its order dump; 0 at every start */

extern const unsigned char kNestPrefsFileName[];  /* "Vestamo KV Prefs 10.1" */

/* The values are all within their ranges (the folder is a Str255, so always short enough). */
bool nestDefaultsValid(const NestDefaults *d);

/* The thirteen fields through an open file. The writer gives 1 when every byte moved, else 0;
   the reader 1 when every field was read and every value is in range, 0 for a short or
   unreadable file, -1 for a value out of range (*d and folder are then partly filled). */
int writeNestPrefsData(const NestDefaults *d, ConstStringPtr folder, short ref);
int readNestPrefsData(NestDefaults *d, StringPtr folder, short ref);

/* Writes the file from gNestDefaults and gServerFolder: an existing file is replaced through a
   temporary file (a failed write keeps it); a new file that could not be written whole is
   deleted. 1 when the file holds the values. */
int writeNestPrefs(void);
/* Start-up: reads the file into the defaults and the server folder. No file: the built-in
   values are written. A short or damaged file: the built-in values stay; a short one is
   deleted, one with a value out of range is replaced by a fresh file. Either way the defaults
   then go to what a new marker takes (newMarkerDoc). */
void readNestPrefs(void);
/* gNestDefaults into the model's new-document record. */
void applyNestDefaultsToNewMarkers(void);

/* The marker's nesting settings under their names (the model keeps them in its numbered
   nesting fields, which the marker file stores). */
int32_t &nestTimeMin(MrkDoc *d);
double &nestMinYield(MrkDoc *d);
int32_t &nestStopYield(MrkDoc *d);
int32_t &nestVersionLimit(MrkDoc *d);
int32_t &nestProductIndex(MrkDoc *d);
int32_t &nestCombiType(MrkDoc *d);
uint8_t &nestSaveWhenDone(MrkDoc *d);
double &nestSectionGap(MrkDoc *d);
int32_t &nestSectionMarks(MrkDoc *d);
uint8_t &nestMultiPass(MrkDoc *d);
double &nestLengthB(MrkDoc *d);
double &nestLengthC(MrkDoc *d);

#endif
