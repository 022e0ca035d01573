/*
 * hpglsummary.h: one plot imported without a person at the screen, for the program's
 * `--import PLOT --kind hpgl [--units-per-cm U] [--no-cleanup] [--print-summary]` run.
 *
 * The run takes the import options from its arguments (the standard scale unless U is given,
 * every clean-up step on unless switched off), imports the plot into a new pattern document
 * (readHpglIntoNewDoc) and describes the document in one JSON line:
 *   {"patterns":N,"pieces":[{"name":"...","box":[x0,y0,x1,y1]},...],"labels":N,"labelsDropped":D}
 * with the boxes of the patterns' outlines as drawn (curves included) in centimetres, labels the
 * plot's label count and labelsDropped those that became no annotation; a damaged plot adds
 * "truncated":true and/or "peErrors":N, and then "incomplete":true. The messages of a refused
 * plot are the caller's to show (the alert log).
 *
 * Owns nothing past the run.
 */
#ifndef VESTAMO_EXCHANGE_HPGL_HPGLSUMMARY_H
#define VESTAMO_EXCHANGE_HPGL_HPGLSUMMARY_H

#include <string>

/* 1 when the name ends in .plt, .hpgl, .hpg or .hp (any letter case). */
int isHpglPlotName(const char *path);
/* Imports the plot; 1 and *summary filled when patterns were made, else 0 with *summary the
   members above that still say something (labels read and dropped, damage), or empty.
   unitsPerCm 0 is the standard scale. */
int importHpglForSummary(const char *path, double unitsPerCm, int cleanup, std::string *summary);

#endif
