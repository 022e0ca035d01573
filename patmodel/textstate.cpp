/*
 * textstate.cpp: the port text settings saved and restored around text work (see textstate.h).
 */
#include "patmodel/textstate.h"

#include "platform/toolbox/drawtext.h"

void saveTextState(TextStateRec *state) {
  TextState ts;
  GetPortTextState(&ts);
  state->font = ts.txFont;
  state->size = ts.txSize;
  state->mode = ts.txMode;
  state->face = ts.txFace;
}

void restoreTextState(const TextStateRec *state) {
  TextFont((short)state->font);
  TextSize((short)state->size);
  TextMode((short)state->mode);
  TextFace((Style)state->face);
}
