/*
 * keystate.cpp: held keys from the toolbox's key map (see keystate.h).
 */
#include "services/ui/keystate.h"

#include "platform/toolbox/cursors.h"

int isKeyPressed(short keyCode) {
  if (keyCode < 0 || keyCode > 127) return 0;
  KeyMap keys;
  GetKeys(keys);
  return (keys[keyCode / 8] >> (keyCode % 8)) & 1;
}
