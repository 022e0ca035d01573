/*
 * patattrs.h: a pattern's colour and time stamps.
 *
 * PROVISIONAL, partly: the stamp and colour setters that new patterns need, with their full
 * behaviour; names, time-stamp texts, the information block and the mirror line come with the
 * pattern-attributes module.
 *
 * Owns these setters.
 */
#ifndef VESTAMO_PATMODEL_PATATTRS_H
#define VESTAMO_PATMODEL_PATATTRS_H

#include <stdint.h>

#include "platform/toolbox/drawing.h"

struct PatRec;

void stampPatTimes(PatRec **pat);                             /* create and modify = now */
void setPatColor(PatRec **pat, int16_t index, const RGBColor *color);

#endif
