/*
 * sizerange.h: the size range dialog (template 424), in which the user edits an ordered list of
 * at most kMaxSizes size names with its base size and in-use flags, fourteen rows a page, and
 * keeps a library of named size ranges (the stored size sets, shell/prefsfile/sizesets.h).
 *
 * The dialog works on one working copy (gSizeEdit) at a time. Insertions and deletions since the
 * list was loaded are recorded in its size map, and never mixed: after the first insertion the
 * delete buttons are dimmed, after the first deletion the insert and append buttons, until a
 * stored size set is loaded. The callers (sizerangeapply.h) load the copy, run the dialog and
 * apply what it reports.
 *
 * Owns gSizeEdit, the stored size set list while the dialog runs and the dialog's preset list.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_SIZERANGE_H
#define VESTAMO_DESIGN_GARMENTS_SIZERANGE_H

#include <stdint.h>

#include "patmodel/sizename.h"
#include "platform/toolbox/dialogs.h"

struct PatRec;

enum { kSizeRangeDialogId = 424, kSizeRowsPerPage = 14 };
/* Items of dialog 424; the rows' items are the first ones plus 6 per row k (0 .. 13) */
enum {
  kSizeItemOK = 1, kSizeItemCancel = 2, kSizeItemNote = 5,
  kSizeItemBase = 6, kSizeItemName = 7, kSizeItemInUse = 8, kSizeItemInsert = 9,
  kSizeItemRowLine = 10, kSizeItemDelete = 11,
  kSizeItemAppend = 90, kSizeItemAppendLine = 91, kSizeItemPrevPage = 92, kSizeItemNextPage = 93,
  kSizeItemPresetLine = 94, kSizeItemPresetList = 95, kSizeItemSavePreset = 97,
  kSizeItemDeletePreset = 98, kSizeItemPresetName = 99, kSizeItemLoadPreset = 101,
  kSizeItemButtonLine = 102, kSizeItemSet1 = 103, kSizeItemSet2 = 104
};
/* Entries of string list 1005: the note while patterns are edited, the titles */
enum { kSizeStrPatsNote = 32, kSizeStrPatsTitle = 11, kSizeStrPrefsTitle = 16 };
/* Entries of string list 1001: the garment's patterns will be changed, switch the set? */
enum { kAskSizeChangeAll = 24, kAskSwitchSizeSet = 69 };

/* Explanation of list 1006: a stored size range needs a name */
enum { kBeepPresetNameEmpty = 128 };

/* The column the dialog keeps dimmed */
enum { kSizeDimNone = 0, kSizeDimInsert = 1, kSizeDimDelete = 2 };

struct SizeEditRec {
  int32_t count;                 /* 1 .. kMaxSizes */
  int32_t base;                  /* base-size index */
  char *names[kMaxSizes];        /* owned copies; nil past count */
  uint8_t inUse[kMaxSizes];      /* 1 in use */
  int32_t loadedCount;           /* the count as loaded: the length of a deletion map */
  uint8_t map[kMaxSizes];        /* 1 = inserted at this new position, or deleted at this
                                    position of the list as loaded; all 0 after loading */
  int32_t page, lastPage;        /* from 1 */
  int32_t dimmed;                /* kSizeDim... */
  int32_t mode;                  /* 0, or the alternate list shown (1 or 2) */
  uint8_t forPats;               /* the sizes of patterns are edited */
  uint8_t presetLoadOK;          /* stored sets may be loaded (nothing concerned is graded) */
  uint8_t optionClick;           /* the last click in the dialog held the option key */
};
extern SizeEditRec gSizeEdit;

/* What the dialog reports */
struct SizeChanges {
  uint8_t changed, count, base, names, flags;
};

/* ---- The working copy ---- */
/* count sizes with base, names and in-use flags (nil: every size in use) into the copy: size map
   0, no dimmed column, page 1. 0 when memory is short (the copy is then empty). */
int setSizeEdit(int32_t count, int32_t base, char *const *names, const uint8_t *inUse);
void freeSizeEdit(void);
/* The garment's own list (gCurGarment); the pattern's sizes (flags in the shown set); stored
   set index (0-based) of the dialog's list. Each shows page 1 when dialog is not nil. */
int loadGarmentSizeEdit(DialogPtr dialog);
int loadPatSizeEdit(DialogPtr dialog, PatRec **pat);
int loadPresetSizeEdit(DialogPtr dialog, long index);

/* The in-use flags of alternate list 1 or 2 (count1 and count2 sizes) from the switched-off
   bytes of their combined list (combination (i, j) at i x count2 + j): a size is in use when
   any combination with it is. Writing a list's flags switches a combination off unless its
   sizes are in use in both lists (the other list's flags read first). */
void readAltInUse(const uint8_t *off, int32_t count1, int32_t count2, int32_t list,
                  uint8_t *inUse);
void writeAltInUse(uint8_t *off, int32_t count1, int32_t count2, int32_t list,
                   const uint8_t *inUse);

/* ---- The dialog ---- */
/* Places and creates dialog 424 (fatal when missing), reads the stored sets and builds their
   list; withAltSets keeps the alternate-set buttons, else the dialog loses its bottom 40
   pixels. titleEntry of list 1005, or 0 for the template's title. nil when the list could not
   be made. */
DialogPtr openSizesDialog(int withAltSets, short titleEntry);
void closeSizesDialog(DialogPtr dialog);
void readSizePage(DialogPtr dialog);
void showSizePage(DialogPtr dialog, int32_t page);
/* 1 when a size was inserted before item's row (item 90: appended). 80 sizes beep. */
int insertSizeRow(DialogPtr dialog, short item);
/* 1 when the row's size was deleted; the base size beeps. */
int deleteSizeRow(DialogPtr dialog, short item);
int saveSizePreset(DialogPtr dialog);
int deleteSizePreset(DialogPtr dialog);
int loadSelSizePreset(DialogPtr dialog);
void updateSizeDialogButtons(DialogPtr dialog);
/* The alternate-set switch of items 103 and 104 (garment or pattern road); installed by the
   caller, nil when there is none. changes is what the dialog reported so far. */
extern void (*gSwitchSizeSetProc)(DialogPtr dialog, SizeChanges *changes);
/* The item loop until OK (1) or Cancel (0). askOnOK: the garment's patterns carry grade rules
   (question 24 before changes of count, base or names are accepted). */
int runSizesDialog(DialogPtr dialog, SizeChanges *changes, int askOnOK);

/* The stored set list while the dialog runs (sizesets.h), and its row remembered (-1: none) */
long sizePresetRow(void);
long sizePresetCount(void);

#endif
