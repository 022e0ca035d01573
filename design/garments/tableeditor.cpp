/*
 * tableeditor.cpp: the table editor (see tableeditor.h; provisional).
 */
#include "design/garments/tableeditor.h"

#include "services/menubar/cmdtrace.h"

void runTableEditor(TableBlocks *t, Handle, int titlesEditable, int marksEditable, int, int,
                    int, int, int32_t *result, int32_t *changed) {
  notBuiltCmd("runTableEditor", t ? t->rows : 0, t ? t->cols : 0,
              titlesEditable | (marksEditable << 1));
  if (result) *result = kTableCancel;
  if (changed) *changed = 0;
}
