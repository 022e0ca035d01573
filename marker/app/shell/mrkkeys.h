/*
 * mrkkeys.h: keys typed without the command key in the marker program: the arrows bump the
 * selection, the numeric keypad (or its characters on the main keyboard) chooses tools and
 * zooms, Delete removes the selection, Home and End scroll to the ends of the marker, and a
 * value being typed into the value box takes the key.
 *
 * The rules run in order and the first that applies ends the key: a window of another program
 * takes nothing; the nesting job window's own handler; nothing while the marker is nested or
 * queued for nesting (the two function keys 0x61 and 0x62 included, which otherwise redraw the
 * whole window); the value box while a value is typed (mode word 54); every key but keypad +
 * and - erases a shown measure line; the arrows; then the keypad table; last, with the pointer
 * in the marker pane, 'Z' chooses the zoom tool and the space (key code 241) drags the view.
 *
 * The bump engine, the zoom steps, the scrolling and the value box belong to other modules and
 * are reached through gMrkKeyHooks; each default records the call in the command trace and, for
 * a command, beeps "not available yet" and changes nothing.
 *
 * Owns gMrkKeyHooks and doKeyDown; the keypad mapping of typed keys is the marker model's
 * keypadCommandKey (marker/model/draghooks.h), which the drag uses too.
 */
#ifndef VESTAMO_MARKER_APP_SHELL_MRKKEYS_H
#define VESTAMO_MARKER_APP_SHELL_MRKKEYS_H

#include <stdint.h>

#include "platform/toolbox/events.h"

enum {
  kKeyDelete = 0x33, kKeyForwardDelete = 0x75, kKeyClear = 0x47, kKeyHome = 0x73,
  kKeyEnd = 0x77, kKeyLeft = 0x7B, kKeyRight = 0x7C, kKeyDown = 0x7D, kKeyUp = 0x7E,
  kKeyRedraw1 = 0x61, kKeyRedraw2 = 0x62, kKeyPadPlus = 0x45, kKeyPadMinus = 0x4E,
  kKeyClearChar = 255, /* keypadCommandKey's -1 as a byte */ kKeySpacePan = 241, kValueEntryMode = 54
};

struct MrkKeyHooks {
  void (*nestJobKey)(const EventRecord *event);
  /* The bump of the selected pieces in the arrow's direction (the key code), with the shift
     flag; against pieces and guide lines when against is 1 (the S key held). Nonzero when the
     marker changed. */
  long (*doBumpKey)(short arrowKeyCode, int shift, int against);
  void (*valueEntryKey)(short ch, short keyCode);
  /* One zoom step in (1) or out (0) around the pane's centre, or around the last wheel point. */
  void (*zoomStep)(int in, int atWheelPoint);
  void (*scrollToStart)(void);
  void (*scrollToEnd)(void);
  /* The view dragged from the window point (the hand tracker installs its own). */
  int (*trackHandScroll)(Point start);
  int (*isKeyHeld)(short keyCode);
};
extern MrkKeyHooks gMrkKeyHooks;

void doKeyDown(const EventRecord *event);

#endif
