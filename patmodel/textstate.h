/*
 * textstate.h: saving and restoring the text settings of the current drawing port around text
 * work. The record lives on the caller's stack between the two calls.
 */
#ifndef VESTAMO_PATMODEL_TEXTSTATE_H
#define VESTAMO_PATMODEL_TEXTSTATE_H

#include <stdint.h>

struct TextStateRec {
  int32_t font;  /* font number */
  int32_t size;  /* points */
  int32_t mode;  /* text transfer mode */
  int32_t face;  /* style bits */
};

void saveTextState(TextStateRec *state);           /* the current port's font, size, mode, face */
void restoreTextState(const TextStateRec *state);  /* sets them back in that order */

#endif
