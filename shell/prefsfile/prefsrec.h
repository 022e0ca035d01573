/*
 * prefsrec.h: the preferences record of design and its file.
 *
 * PrefsRec is a snapshot of every setting global: makePrefsRec gathers the globals into a new
 * record, applyPrefsRec spreads the record in gPrefsH back onto them, disposePrefsRec frees it.
 * The record lives only while the preferences are read, edited or written; the rest of the
 * program reads the globals.
 *
 * The file is a plain sequence of fields without tags. The version word (48 when written) and
 * the text style block are least significant byte first; everything else is big-endian. Every
 * older version up to 48 is read: a field the file does not hold yet takes its global's value.
 * Counts are checked against the record's room before anything is stored; a file with a bad
 * count, a name past the end of the data or a version above 48 is refused whole (message 42)
 * and the settings stay as they are.
 *
 * After the device list the writer puts the settings that the version-48 layout has no field
 * for (the shape and import settings below) in a tail: the tag 'VXTR', a 16-bit tail version
 * (kPrefsTailVersion) and the fields of that version in record order, big-endian, the mark
 * letters as a name. A file that ends after the device list (any older program's) leaves those
 * settings as they are; a tail of a newer tail version is read as far as this one knows it.
 * Bytes after the device list that do not begin with the tag are passed over, as before; a tail
 * cut short is a damaged file. The version word stays 48, so every reader of version 48 reads
 * the file.
 *
 * Owns gPrefsH: an untyped handle, since marker keeps its own record there; each program reads
 * it through its typed accessor (design: prefsH).
 */
#ifndef VESTAMO_SHELL_PREFSFILE_PREFSREC_H
#define VESTAMO_SHELL_PREFSFILE_PREFSREC_H

#include <stdint.h>

#include "patmodel/annot.h"
#include "services/prefs/prefsglobals.h"

enum { kPrefsFileVersion = 48 };
enum { kPrefsTailTag = 0x56585452 /* 'VXTR' */, kPrefsTailVersion = 1 };

struct PrefsRec {
  uint8_t unitSystem;
  uint8_t newDocMode;
  double hitTolerance;
  double arrowKeyStep;
  int32_t autosaveSeconds;
  uint8_t reservedByte;
  char *articleText;
  int32_t textFont;
  int32_t textSize;
  AnnotTextStyle textStyle;
  uint8_t autoScroll;
  uint8_t fileOption;
  uint8_t gradeRuleMode;
  uint8_t gradingOptionA;  /* gGradeFlipY, stored from version 14 on */
  uint8_t gradingOptionB;  /* gGradeBelowBaseSign, from version 19 on */
  uint8_t gradingOptionC;  /* gGradeShowAxes, from version 24 on */
  uint8_t toolOption;
  int32_t undoDepth;
  uint8_t outMetric;
  double outLenA, outLenB, outLenC, outLenD, outLenE;
  uint8_t outFlags[15];
  int32_t outChoiceA;
  uint8_t outChoiceD;
  int32_t outChoiceB;
  double outLenF;
  int32_t outChoiceC;
  double outLenG;
  int32_t deviceCount;
  int32_t deviceDefault;
  PlotDeviceRec devices[kMaxPlotDevices];
  double secondTolerance;
  uint8_t newPatOption;
  int32_t labelFont;
  int32_t screenFont;
  int32_t labelSizeSmall;
  int32_t labelSizeLarge;
  uint8_t patColorOn;
  RGBColor patColor;
  int32_t patColorIndex;
  uint8_t backColorOn;
  RGBColor backColor;
  int32_t backColorIndex;
  uint8_t viewFlags[13];
  double pageDim1, pageDim2;
  uint8_t xchChoice;
  uint8_t xchFlags[8];
  char *xchText20;
  char *xchText23;
  uint8_t xchChoice21;
  uint8_t xchCheck29;
  uint8_t xchChoice26;
  char *xchText28;
  int32_t sizeCount;
  int32_t baseSize;
  uint8_t sizeFlags[kMaxPrefSizes];
  char *sizeNames[kMaxPrefSizes];
  int32_t sizeCount2;
  int32_t baseSize2;
  uint8_t sizeFlags2[kMaxPrefSizes];
  char *sizeNames2[kMaxPrefSizes];
  Str255 serverHost;
  int32_t serverPort;
  /* The tail. */
  double defaultSeamWidth;     /* gDefaultSeamWidth */
  double notchLength;          /* gNotchLength */
  uint8_t notchStyle;          /* gNotchStyle */
  uint8_t flipNotchDir;        /* gFlipNotchDir */
  uint8_t importInternalLines; /* gImportInternalLines */
  uint8_t importSewLines;      /* gImportSewLines */
  uint8_t gerberTextMarksOff;  /* gGerberTextMarksOff */
  char *internalMarkLetters;   /* gInternalMarkLetters, owned */
  uint8_t importSeparateSizes; /* gImportSeparateSizes */
  uint8_t stripStylePrefix;    /* gStripStylePrefix */
  uint8_t stripPrefixSeparator;  /* gStripPrefixSeparator */
  uint8_t assystCompanionList;   /* gAssystCompanionList */
};
typedef PrefsRec **PrefsHandle;

/* The record in use; nil outside reading, a dialog and writing. */
extern Handle gPrefsH;
inline PrefsHandle prefsH(void) { return reinterpret_cast<PrefsHandle>(gPrefsH); }
inline void setPrefsH(PrefsHandle h) { gPrefsH = reinterpret_cast<Handle>(h); }
extern TextStyle gWindowTextStyle;  /* text-edit style of the pattern windows: screen font, large size */
extern void (*gRefreshWindowFontsHook)(const TextStyle *style);  /* gives the open pattern windows
                                                                   the style; nil: none open */

PrefsHandle makePrefsRec(void);  /* nil (gMemFailed set) when memory is short */
void applyPrefsRec(void);
void disposePrefsRec(void);
void refreshWindowFonts(void);
void copyPlotDevice(const PlotDeviceRec *src, PlotDeviceRec *dst);
void copyPlotDevices(const PlotDeviceRec *src, PlotDeviceRec *dst, long count);

/* The file body from gPrefsH: 1, or 0 at the first failed write. */
int writePrefsData(short ref);
/* Reads a whole file body from an open file into a new record: nil when the file is refused
   (too new, short or damaged; the globals are then unchanged) or memory is short. Sets
   *refused when the file itself was at fault. Restores gReadFileVersion on every path. */
PrefsHandle readPrefsData(short ref, int *refused);

#endif
