/*
 * gerberchooser.h: dialog 441, the chooser of the Gerber import: the names of a pick list in
 * one column (one row, or several by clicking and dragging, a double click choosing its row),
 * All and None, and the two check boxes of internals as lines that the piece translation reads.
 *
 * Owns the dialog and its item numbers. The pick list and its version rule are
 * gerberimport.h's; the check-box settings gerberpiece.h's.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_GERBERCHOOSER_H
#define VESTAMO_DESIGN_EXCHANGE_GERBERCHOOSER_H

#include <stdint.h>

struct GerberCatalog;
struct PickList;

enum {
  kGerberChooserId = 441,
  kChooseOK = 1, kChooseCancel = 2, kChooseNone = 3, kChooseAll = 4, kChooseList = 5,
  kChoosePrompt = 6, kChooseInternals = 7, kChooseSInternals = 8
};

/* Bytes of list data the chooser shows at most */
enum { kChooserListLimit = 32767 };
extern const char kChooserLimitReached[];  /* "Limit reached. Not all data displayed in list." */

/* Runs the dialog on the catalog's pick list: the list with its chosen rows marked, or nil
   when the user cancelled (or memory ran short). */
PickList *runGerberChooser(const GerberCatalog *cat, int several, int32_t kind, int boxes);

/* Rows of the list that fit kChooserListLimit bytes of names; less than count when the
   limit was reached. */
int32_t chooserRowsThatFit(const PickList *list);

#endif
