/*
 * grulefile.h: grade-rule files (.GRL), one grade rule kept in a native file of its own, and
 * the load command (code 42) that applies a file's rule to the selected points.
 *
 * Layout, big-endian:
 *
 *   OFFSET  SIZE  FIELD
 *   0       2     version, written 3134 (the current native version)
 *   2       1     flag byte of the native header
 *   3       4     tag 'GRLW' (readers compare the first three letters)
 *   7       rest  one grade-rule record (storage/files/grulerec.h)
 *
 * Reading refuses a file without the tag (message 42), one older than 3000 (error 26) or newer
 * than 3134 (error 16 "(version N)"), and a record that no rule of a pattern can hold (no size
 * or more than 80, a base size outside them, a kind, size name or field that runs past the
 * data), the last with message 42 as well; nothing is applied then. Saving goes through a
 * temporary file, so a failed save leaves an existing file as it was.
 *
 * Owns these routines; the record is storage/files/grulerec.h's, the header fileheader.h's.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_GRULEFILE_H
#define VESTAMO_DESIGN_COMMANDS_GRULEFILE_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "platform/toolbox/types.h"

struct GRuleRec;

enum { kCodeLoadGRules = 42 };
enum { kProposedGrlName = 3 };  /* entry of string list 1003 */

/* Writes header, tag and rule from position 0 of the open file ref; 1 or 0. */
int writeGRuleFile(GRuleRec **rule, short ref);
/* Reads the open file ref from position 0 into the existing rule; 1, or 0 after the message
   that says why (the rule then holds what was read so far and stays disposable). */
int readGRuleFile(GRuleRec **rule, short ref);

/* Asks for a name (proposing name, a Str255) and writes the grading point's rule there
   (getGradePointRule). 1 when the file was written. */
int32_t saveGRuleFile(ConstStringPtr name);

/* Applies rule to every point of selection 1 but the patterns' reference points: a point
   without a rule gets a copy of the axes (kGRuleAxis...; subtracting mirrors them), one with a
   rule gets them merged (op kGRuleOp...). A pattern whose sizes are not the rule's is reported
   once and its points are skipped. 1 when some point took the rule. */
int32_t applyGRuleToSelPoints(GRuleRec **rule, int axes, int op);

/* The body of command 42: asks for a file, reads it and applies its rule to the selected
   points. 1 when some point took the rule; 0 when cancelled, refused or no point took it, so
   that nothing is recorded. */
int32_t doLoadGRuleCmd(void);
/* Its callback for the recorder. */
int32_t loadGRuleCallback(CmdArgsRec args);

#endif
