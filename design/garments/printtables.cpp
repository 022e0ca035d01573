/*
 * printtables.cpp: printing a measurement table (see printtables.h; provisional).
 */
#include "design/garments/printtables.h"

#include "design/garments/tableeditor.h"
#include "services/menubar/cmdtrace.h"

void printPatDimTable(PatRec **, const TableBlocks *t) {
  notBuiltCmd("printPatDimTable", t ? t->rows : 0, t ? t->cols : 0);
}
void printDimTable(const TableBlocks *t) {
  notBuiltCmd("printDimTable", t ? t->rows : 0, t ? t->cols : 0);
}
