/*
 * keystate.h: whether a key is held now, read from the toolbox's key map, for the code of either
 * program that asks while it tracks the mouse or repeats a step (modifier keys, the nudge key).
 *
 * Owns isKeyPressed.
 */
#ifndef VESTAMO_SERVICES_UI_KEYSTATE_H
#define VESTAMO_SERVICES_UI_KEYSTATE_H

/* 1 while the key of that code is held (the toolbox's key map); 0 for codes outside 0 to 127. */
int isKeyPressed(short keyCode);

#endif
