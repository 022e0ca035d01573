/*
 * prefsfields.h: the field tables of the marker's preference pages. A page describes which
 * record members its items show (32-bit and double fields with scale, unit conversion and
 * range checks, radio groups, check boxes) and which user items are rules or frames; the
 * routines below move every described value between the record and the dialog.
 *
 * A length is kept in centimetres: in inch mode (metric false) a field without
 * noUnitConversion shows member / (scale x 2.54). Storing checks every field first and
 * changes nothing unless all pass; a refused field beeps (and, for a range refusal of a 32-bit
 * field, selects its text) and the dialog stays open.
 *
 * The font pop-ups are pop-up items whose menu (the template's) is filled with the names of the
 * fonts the text manager knows; an entry stands for the font its name gives (GetFNum).
 */
#ifndef VESTAMO_MARKER_APP_PREFS_PREFSFIELDS_H
#define VESTAMO_MARKER_APP_PREFS_PREFSFIELDS_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/menus.h"

enum {
  kMaxPrefsRuleItems = 10,
  kMaxPrefsChecks = 40,
  kMaxPrefsRadioGroups = 20,
  kMaxPrefsGroupButtons = 10,
  kMaxPrefsNumberFields = 20
};

typedef void (*PrefsFormatProcPtr)(double value, StringPtr text);
typedef int (*PrefsParseProcPtr)(ConstStringPtr text, double *value);  /* 1 when read */

struct PrefsFieldEntry {
  double scale;
  uint8_t allowNegative, allowZero, integerEntry, checkMin, checkMax, noUnitConversion;
  double minValue, maxValue;
  PrefsFormatProcPtr formatter;  /* nil: one decimal (32-bit fields: a whole number) */
  PrefsParseProcPtr parser;      /* nil: the shared number reader */
};

struct PrefsRadioGroup {
  int32_t buttonCount;
  short buttonItems[kMaxPrefsGroupButtons];
  int16_t buttonValues[kMaxPrefsGroupButtons];
  int16_t *valuePtr;
};

struct PrefsFieldTable {
  UserItemProcPtr lineItemProc, frameItemProc;
  short lineItems[kMaxPrefsRuleItems];
  short frameItems[kMaxPrefsRuleItems];
  int32_t lineItemCount, frameItemCount, checkCount;
  short checkItems[kMaxPrefsChecks];
  uint8_t *checkPtrs[kMaxPrefsChecks];
  int32_t radioGroupCount;
  PrefsRadioGroup groups[kMaxPrefsRadioGroups];
  int32_t longCount;
  short longItems[kMaxPrefsNumberFields];
  int32_t *longPtrs[kMaxPrefsNumberFields];
  PrefsFieldEntry longEntries[kMaxPrefsNumberFields];
  double longWork[kMaxPrefsNumberFields];
  int32_t realCount;
  short realItems[kMaxPrefsNumberFields];
  double *realPtrs[kMaxPrefsNumberFields];
  PrefsFieldEntry realEntries[kMaxPrefsNumberFields];
  double realWork[kMaxPrefsNumberFields];
};

void initFieldEntries(PrefsFieldEntry *entries, long n);
void clearFieldTable(PrefsFieldTable *table);
void loadFieldTable(DialogPtr dialog, PrefsFieldTable *table, Boolean metric);
int storeFieldTable(DialogPtr dialog, PrefsFieldTable *table, Boolean metric, uint8_t *changedFlag);
/* The rule and frame procedures onto their items. Frames drawn by drawItemFrame become the
   shared group frames, which take no clicks from the items they enclose. */
void installItemFrames(DialogPtr dialog, PrefsFieldTable *table);
PrefsFieldTable *disposeFieldTable(PrefsFieldTable *table);

/* User-item procedures: a rule along the item's bottom edge; the item's outline. */
void drawItemLine(DialogPtr dialog, short item);
void drawItemFrame(DialogPtr dialog, short item);

/* User-item procedure of a check box that a page keeps as a radio button (where two groups
   would stand in one run of radio buttons): a circle, filled while the item is on, and its
   title. */
void drawRadioItem(DialogPtr dialog, short item);

/* The path text item that drawDimmedItem looks at. */
extern short gDimTextItem;
/* User-item procedure: greys the item out (the grey pattern, bit-clear) while the text of item
   gDimTextItem is empty; draws nothing otherwise. */
void drawDimmedItem(DialogPtr dialog, short item);

/* ---- Font pop-ups ---- */
/* The zero-based entry whose name gives the font number, or -1. */
short findFontMenuItem(MenuHandle menu, short fontNumber);
/* Appends the known fonts' names to the pop-up's menu, makes its entry count the pop-up's
   maximum and selects the entry of the font (the first entry when it has none). */
void fillFontPopup(DialogPtr dialog, short item, short fontNumber);
void selectFontPopup(DialogPtr dialog, short item, short fontNumber);
/* The font number of the chosen entry; -1 when the pop-up has no menu. */
short getFontPopup(DialogPtr dialog, short item);

/* Marks the whole port rectangle of the window for redraw. */
void invalWindowPort(WindowPtr window);

#endif
