/*
 * nestqueuecheck.h: the whole check a marker passes before it is queued for automatic nesting.
 * In a fixed order it asks the user where a choice is needed (an older job of the marker,
 * rotation mode 3 on folded fabric, mirrored fold pieces, free rotations, a stripe-matched
 * piece that may turn, pieces wider than the gaps between dividing lines, whether to keep the
 * pieces already placed: dialog 437), refuses with a message where the engine cannot nest the
 * marker as it is, and puts section numbers and zones in the form the run expects. After a
 * refusal the changes made by the earlier steps stay in the marker.
 *
 * Messages are shown in alert 502 with the marker's name filled in; questions are asked with
 * their first button going on.
 *
 * Owns these routines; the single checks that ask nothing are nestcheck.h's.
 */
#ifndef VESTAMO_MARKER_NESTING_NESTQUEUECHECK_H
#define VESTAMO_MARKER_NESTING_NESTQUEUECHECK_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"

struct MrkDoc;

enum {
  kKeepPlacementDialogId = 437,  /* 1 keep, 2 cancel, 3 start empty, 4 text, 5 and 6 boxes */
  kNestStatusList = 1007,        /* entries 16 and 17: dialog 437 for flagged pieces only */
  kNestAskRotationMode = 22, kNestAskFoldedRotations = 23, kNestAskFoldPairs = 43,
  kNestAskReplaceJob = 45, kNestMsgPairedEntries = 56, kNestMsgFlaggedCopies = 57,
  kNestMsgFlaggedOrientation = 69, kNestMsgMatchedPiece = 77, kNestMsgMatchedPieceName = 78,
  kNestAskMatchedRotation = 79, kNestMsgKeepFoldedOrientations = 82,
  /* The open-fabric rotation question; entry 68 of the list is the garments' sizes question. */
  kNestAskOpenRotations = 168
};

/* 1 when the current marker may be queued. *listWasEmptyOut: the job list was empty. quiet 1
   skips the older-job question and the change of fold mode 1 to 3. */
int32_t checkMarkerForNesting(uint8_t *listWasEmptyOut, uint8_t quiet);
/* Whether to keep the placed pieces (dialog 437, only when pieces lie on a marker of one
   section that is no alternative): 0 when cancelled or refused. */
int32_t askKeepPlacement(void);
/* 1: where nobody can answer dialog 437, the run starts from an empty marker instead of keeping
   the placement (the --nest command sets it for a marker whose every piece is placed). */
extern uint8_t gNestUnansweredStartsEmpty;
short keepPlacementDialogProc(DialogPtr dialog);
/* Every stripe-matched piece with pieces to lay can lie within the width (question 79 first
   for a piece that may turn); false after messages 77 and 78. */
bool matchedPiecesFit(MrkDoc **doc);

/* Entry n of string list 1001 with the marker's name for ^1, in alert 502. */
void showNestMessage(short n, MrkDoc **doc);
/* The same text into out (the name of the marker's file, or empty). */
void nestMessageText(short n, MrkDoc **doc, Str255 out);
/* The engine's text of a refused request (a C string, cut at 255 bytes) in alert 502. */
void showNestRefusal(const char *text);
/* Entry n of string list 1001 with name for ^1 into out. */
void nestTextWithName(short n, ConstStringPtr name, Str255 out);

#endif
