/*
 * winkeys.h: the key-down and auto-key events of the program's own document windows that no
 * menu shortcut took.
 *
 * In the garment window: Return and Enter open the selected article, the delete keys remove the
 * selected row and save the garment at once, the down and up arrows move the row selection. In
 * a pattern window, by tool and edit mode: the arrow tool's delete and nudge keys, the up and
 * down arrows stepping through the snap modes, the key that turns snapping off, the keyboard
 * entry fields, the keys of the special edit modes, the view's zoom keys and one letter per
 * palette group:
 *   A arrow, R rectangle, C circle, P outline, V vertices and inner points, L construction
 *   line, S split and join, M measure, T text, B align, O rotate, F flip and mirror, W unfold,
 *   J and K edge sequences, G grading, D digitizing; Z toggles the zoom mode.
 * Keys that no rule takes are ignored without a beep. Keys typed while a tool tracks the mouse
 * never come here: the tracking loops read them.
 *
 * Key codes are the classic virtual key codes (platform/toolbox/events.h); 240, 241 and 255
 * come with "Z" or a space from the views' raw input (shell/views/zoomctl.h).
 *
 * Owns doWindowKey, the snap-mode keys and the tool letters. Held keys are read with
 * isKeyPressed (services/ui/keystate.h).
 */
#ifndef VESTAMO_DESIGN_TOOLS_WINKEYS_H
#define VESTAMO_DESIGN_TOOLS_WINKEYS_H

#include "platform/toolbox/events.h"
#include "services/ui/keystate.h"

enum {
  kKeyReturn = 36, kKeyEnter = 76, kKeyTab = 48, kKeyDelete = 51, kKeyForwardDelete = 117,
  kKeyLeft = 123, kKeyRight = 124, kKeyDown = 125, kKeyUp = 126, kKeyF6 = 97, kKeyF7 = 98,
  kKeySnapOff = 32, kKeyWheelOut = 240, kKeyWheelIn = 241, kKeyZoom = 255
};

void doWindowKey(const EventRecord *event);
/* With snapping off the last (first) mode the tool allows, else the one before (after). */
int cycleSnapModeBack(void);
int cycleSnapModeForward(void);
void doToolLetterKey(short ch);

/* The view's zoom keys, else the tool letters: what a key does in a pattern window when no
   entry field takes it. */
void passWindowKeyOn(const EventRecord *event);

#endif
