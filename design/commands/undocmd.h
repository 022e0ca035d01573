/*
 * undocmd.h: the undo recorder that every command changing a document goes through, Undo and
 * Redo, their item texts, and the edit-mode entry the menus use.
 *
 * doUndoableCmd snapshots the current document into an undo record (undorec.h), runs the
 * command's callback and, when it succeeds, keeps the snapshot as the newest record of the
 * document's undo list (patmodel/undo.h); when it fails the snapshot is dropped, after the
 * document was put back when the caller asked for that. Undo and Redo switch the document
 * between stored states; nothing is ever replayed, so a callback needs no inverse.
 *
 * Callback contract: it runs on the current document with the window's origin set by the
 * caller; it may add and delete objects freely but change in place only what the snapshot
 * duplicated (undorec.h: the affected objects of selection 1). It does its own drawing or
 * invalidation, may set gGradeWarning and gEraseOnUpdate, and answers nonzero for success.
 *
 * Memory: the recorder keeps more than kUndoMemReserve bytes free (the memory manager's
 * FreeMem), dropping the oldest records that Redo cannot reach to get there. Below it every
 * command but a delete (code 2) is refused with error 38.
 *
 * The item texts are entry <code> of string list 1011 (Undo) and 1012 (Redo); entry 1 is the
 * text shown when there is nothing to undo or redo.
 *
 * Owns CmdArgsRec, gStepCmdRepeat, gDeferredWarning and gDialogPage.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_UNDOCMD_H
#define VESTAMO_DESIGN_COMMANDS_UNDOCMD_H

#include <stdint.h>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatDoc;
struct PatRec;
struct VertexRec;
struct UndoRec;

constexpr long kUndoMemReserve = 1048576;
enum { kUndoTextList = 1011, kRedoTextList = 1012 };
enum { kQuestionClearUndo = 67 };  /* entry of the message list */

/* The argument record of every undoable command, passed by value to its callback and never
   read by the recorder. Callers with nothing for a field pass zeros. The four references hold
   object addresses or integers. */
struct CmdArgsRec {
  DPoint pt1;          /* a model point, usually the click */
  DPoint pt2;          /* a second model point */
  Point scrPt1;        /* a window point */
  Point scrPt2;        /* a second window point */
  int32_t mode;        /* the variant of the command (tool number, sub-mode, selector) */
  int32_t param;       /* a further integer */
  DPoint pt3;          /* a third model point or a pair of values */
  intptr_t ref1, ref2, ref3, ref4;
};

typedef int32_t (*CmdCallback)(CmdArgsRec args);

/* A record with every field zero but mode: the zero points (gZeroDPoint, gZeroPoint) and words
   the menus pass through doUndoableCmd. */
CmdArgsRec cmdArgs(int32_t mode);

/* The callback of the code's usual call form in the command register (cmdregister.h); nil
   for a code that is not registered. */
CmdCallback registeredCallback(int32_t code);

/* 1 when the command ran and was recorded, 0 otherwise. */
int32_t doUndoableCmd(int32_t code, uint8_t invalBefore, uint8_t restoreOnFail,
                      CmdCallback callback, CmdArgsRec args);
/* The arguments of the last call, for tests (all zero before the first). */
const CmdArgsRec *lastCmdArgs(void);

/* Edit menu items 1 and 2 on the document (the current one); 1 when the state switched. Each
   records itself in the command trace with the code its item names (0 none). */
long undoCmd(PatDoc **doc);
long redoCmd(PatDoc **doc);

/* The Undo (Redo) item text into text (a Str255) and whether the item may be enabled; without
   a document false with the text unchanged. */
int getUndoItemText(PatDoc **doc, StringPtr text);
int getRedoItemText(PatDoc **doc, StringPtr text);

/* Clears the undo list of every open pattern window's document. */
void clearAllUndoLists(void);
/* Some open pattern window's document has a record. */
int anyUndoRecords(void);
/* With records somewhere, asks question 67: yes clears every list and gives 1, no gives 0.
   Without records 1 at once. */
int confirmClearUndo(void);
/* The preference change of the number of undo levels: typed is the number of levels (the
   slot count less one). 1 when accepted (also when unchanged), 0 when refused or declined;
   the count must lie in 1 .. 33 and a change needs confirmClearUndo. */
int changeUndoLevels(long typed);

/* r in view coordinates (the port's own while its origin is the scroll origin) marked for
   redrawing in the window's drawing area and, with markBuffers, its offscreen layers. */
void invalViewRect(struct WindowRecord *window, Rect r, int markBuffers);

/* More than kUndoMemReserve bytes free. */
int hasUndoMemory(void);
/* Stores a modification time in a pattern and, for a linked copy, in its parent. */
void setPatModTime(PatRec **pat, uint32_t time);



extern uint8_t gStepCmdRepeat;          /* set by the stepping command (code 104) after it ran */
extern unsigned char gDeferredWarning;  /* set by a command that wants error 45 afterwards */
extern int32_t gDialogPage;             /* page of dialogs 412 and 418, -1 none */

#endif
