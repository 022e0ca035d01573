/*
 * digitpen.h: the digital pen's files replayed into patterns, with a log.
 *
 * A digital pen leaves text files ending in ".dat" in a folder (the settings' pen folder). Each
 * line is a pen point "X:<n> Y:<n>" (tenths of a millimetre, y up) or a touch "AREA <name> <row>
 * - <column>" on one of the printed areas that stand for the tablet's buttons. importPenFolder
 * replays every pen file of the folder, in name order, through the digitizing state machine as
 * model 15 (no marks, beeps or pauses; refusals are logged instead), the patterns landing in the
 * current document (an area "new document" opens a new one at the next point), logs every step
 * in "Vestamo_digipen_log.txt" in the folder (appended, CR LF lines, texts of list 1013) and at
 * the end moves every file whose replay started into the subfolder "processed". A file that
 * would overwrite one already there stays where it is.
 *
 * Lines are read with width limits (254 characters a line, nine digits a value, 63 characters of
 * an area name); a line of another form ends its file. A file over 16 MB is not read: it is
 * logged unusable and moved like the others. The list of files to move grows as needed.
 *
 * The layout of the document's patterns in rows belongs to the edit commands, a layer above:
 * gDigitArrangePatsHook, installed by design's start-up; until it is the patterns are turned
 * back and the window zoomed to fit, in place.
 *
 * Owns the run state, the log and these routines.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_DIGITPEN_H
#define VESTAMO_DESIGN_GARMENTS_DIGITPEN_H

#include <stddef.h>
#include <stdint.h>

#include "platform/toolbox/types.h"

enum { kPenLogList = 1013, kPenMaxFileBytes = 16 * 1024 * 1024, kPenLineChars = 254 };
enum {
  kPenErrNoFolder = 52, kPenErrNoProcessed = 53, kPenErrNoFiles = 54, kPenErrProblems = 55
};
/* Entries of list 1013 beside the eleven warnings (1 to 11). */
enum {
  kPenStrRun = 12, kPenStrFile = 13, kPenStrNewPat = 14, kPenStrPatMade = 15,
  kPenStrPatAbandoned = 16, kPenStrFileActed = 17, kPenStrFileIdle = 18, kPenStrLinked = 19,
  kPenStrLinkFailed = 20, kPenMsgGradeCount = 21, kPenMsgNotClosed = 22, kPenMsgTooLarge = 23
};

extern void (*gDigitArrangePatsHook)(uint8_t rebase, uint8_t withTwins);

/* The pen run; always 0, so the digitizer tool does not stay selected. */
int importPenFolder(void);
/* A digitizer message while the pen is replayed, as a pen warning. */
void logPenWarning(int32_t n);
/* A pen log message (a tab and its text); sets the problems flag. */
void logPenMessage(int32_t n);
/* 1 when gradePoints is flaggedPoints times gradedSizes; else 0, logged while the pen runs. */
int checkGradeCount(int32_t flaggedPoints, int32_t gradePoints, int32_t gradedSizes);
/* The button code of a printed area, or -1 for a place without one. */
int32_t lookupPenArea(int32_t row, int32_t column);
/* Replays one file's data as the run does (the log as it stands); 1, or 0 at an unusable line. */
int readPenData(const char *zName, const uint8_t *data, size_t size);

#endif
