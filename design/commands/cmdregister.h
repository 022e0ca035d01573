/*
 * cmdregister.h: the register of the undoable commands of design: for every command code
 * (2 to 127 but 90; 1 is never recorded) and every form of its call, the command, the two
 * recorder flags, the callback with the CmdArgsRec fields it reads, and the body it runs.
 *
 * A code can have several call forms (the spiral's code 3 besides the drawing tools', a
 * single click's curve copy besides the picked edges', ...); each form is one entry, with its
 * own flags and, where the forms differ, its own callback. Callers name the code and the form
 * and doRegisteredCmd records the command through doUndoableCmd with the entry's flags.
 *
 * Most callbacks only forward fields of the record to their body; those that check, pick an
 * operand, walk the selection or run once per alternate grade set live in cmdcallbacks.h.
 * Callbacks whose owners sit above this folder (design/editcmds) are installed at start-up
 * with installCmdCallback; until then the entry's callback is a stand-in that records itself,
 * beeps "not available yet" and answers 0, so nothing is recorded for it (such an entry is
 * marked provisional).
 *
 * Owns the register table.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_CMDREGISTER_H
#define VESTAMO_DESIGN_COMMANDS_CMDREGISTER_H

#include <stdint.h>

#include "design/commands/undocmd.h"

/* The CmdArgsRec fields a callback reads (CmdRegEntry.fields). */
enum {
  kFldPt1 = 0x0001,
  kFldPt2 = 0x0002,
  kFldScrPt1 = 0x0004,
  kFldScrPt2 = 0x0008,
  kFldMode = 0x0010,
  kFldParam = 0x0020,
  kFldPt3 = 0x0040,
  kFldRef1 = 0x0080,
  kFldRef2 = 0x0100,
  kFldRef3 = 0x0200,
  kFldRef4 = 0x0400
};

/* invalBefore of the pivot rotation tool: 0 while the document's snapping is off, else 1. */
enum { kInvalUnlessSnapOff = 2 };

/* The call forms that differ from a code's usual one (form 0). */
enum {
  kFormUsual = 0,
  kFormSpiral = 1,        /* code 3: the spiral made from parameters */
  kFormPicture = 2,       /* code 3: placing a picture */
  kFormPivot = 1,         /* code 8: the pivot rotation tool */
  kFormCenter = 2,        /* code 8: the centre rotation tool */
  kFormQuarter = 3,       /* code 8: the quarter-turn tool */
  kFormMirror = 1,        /* code 9: the mirror tool */
  kFormEvenVertices = 1,  /* code 15: evenly spaced vertices on the edge */
  kFormInnerPoint = 1,    /* code 18: tool 402 removing an inner point */
  kFormArrowDrag = 1,     /* code 19: the arrow tool's drag */
  kFormClick = 1,         /* code 27: a click on a hidden pattern */
  kFormTypedLength = 1,   /* code 29: the handle length typed in the entry field */
  kFormPickedEdges = 1,   /* codes 33 to 35: the edge-pick loop of edit modes 44 to 46 */
  kFormSizesSwitch = 1,   /* code 53: the switch inside dialog 424 */
  kFormFoldOut = 1,       /* code 58: folding out the part beyond a split line */
  kFormSeamCorner = 1,    /* code 59: the first Apply of the seam-corner dialog */
  kFormFoldLine = 1       /* code 64: the fold line drawn at a split line */
};

struct CmdRegEntry {
  int32_t code;            /* 2 .. 127 */
  int32_t form;            /* kFormUsual or the form of the code's call */
  const char *zCommand;    /* what the user did */
  uint8_t invalBefore;     /* 0, 1 or kInvalUnlessSnapOff */
  uint8_t restoreOnFail;   /* 0 or 1 */
  const char *zCallback;   /* the callback's name */
  CmdCallback xCallback;   /* the callback; never nil */
  uint16_t fields;         /* kFld... bits the callback reads */
  const char *zBody;       /* the body the callback runs */
  uint8_t provisional;     /* 1 while the body is a stand-in that records itself and gives 0 */
};

/* ---- Looking up the register ---- */
/* The entry of code in form; nil when the code or the form is not registered. */
const CmdRegEntry *findCmdEntry(int32_t code, int32_t form);
/* Every entry, in the order of the codes (n entries). */
const CmdRegEntry *cmdRegister(int *n);
/* invalBefore of an entry as the recorder takes it (kInvalUnlessSnapOff resolved). */
uint8_t cmdInvalBefore(const CmdRegEntry *entry);

/* ---- Running a command ---- */
/* Records code in form through doUndoableCmd with the entry's flags and callback, which gets
   the fields of args the entry names (the others zero); 0 when the code or form is not
   registered (nothing runs). */
int32_t doRegisteredCmd(int32_t code, int32_t form, CmdArgsRec args);
/* The same with a record of zeros but mode. */
int32_t doRegisteredCmdMode(int32_t code, int32_t form, int32_t mode);

/* ---- Installing ---- */
/* The built callback of code in form from its owner above this folder (at start-up): the
   entry is no longer provisional. 0 when the entry does not exist. */
int installCmdCallback(int32_t code, int32_t form, CmdCallback callback);
/* Replaces the callback of code in form and gives the previous one (tests put a recorder in
   and the callback back); nil when the entry does not exist. */
CmdCallback setCmdCallback(int32_t code, int32_t form, CmdCallback callback);

#endif
