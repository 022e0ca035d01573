/*
 * printtables.h: printing a measurement table: the single-pattern table with the pattern's name
 * as its title, and the multi-pattern tables.
 *
 * PROVISIONAL: the table printer is not built yet. Until it is, both routines record themselves
 * in the command trace and beep with "not available yet"; nothing is printed.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_PRINTTABLES_H
#define VESTAMO_DESIGN_GARMENTS_PRINTTABLES_H

struct PatRec;
struct TableBlocks;

void printPatDimTable(PatRec **pat, const TableBlocks *t);
void printDimTable(const TableBlocks *t);

#endif
