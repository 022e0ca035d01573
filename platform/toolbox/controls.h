/*
 * controls.h: the control manager: push buttons, check boxes, radio buttons, pop-up menus and
 * scroll bars in windows, their values, finding the one under the mouse and tracking a press.
 *
 * Each window keeps its controls in creation order; the last one made is drawn last and so is
 * found first. Control rectangles are in the window's local coordinates. A control whose
 * highlight is 255 is inactive: it is drawn dimmed and FindControl does not report it.
 *
 * Values. Every control has a value kept within its minimum and maximum: setting any of the
 * three pulls the value back inside, and a maximum below the minimum becomes the minimum (so a
 * scroll bar whose content fits has a range of one value and cannot move). A pop-up control
 * (popupMenuProc) is made with its menu's number as the minimum; it then holds that menu, its
 * value is the chosen item (index + 1, starting at 1) and its range is 1 to the item count.
 *
 * Tracking. TrackControl follows a press that FindControl placed on a part. On the arrows and
 * page areas of a scroll bar (parts 20 to 23) it calls the action procedure at once and again
 * for every step of the mouse while the button is held: with the part while the mouse is over
 * it, with 0 while it is not. The thumb (part 129) is drawn following the mouse along the bar
 * and sets the value where it is released; released far from the bar, nothing changes and the
 * result is 0. Buttons, check boxes and radio buttons highlight while the mouse is over them and
 * report their part only when it is released there; the program changes their values. A pop-up
 * opens its menu and takes the chosen item as its value.
 *
 * This file owns control records, values and tracking; drawing controls belongs to
 * controldraw.cpp, and the dialog manager keeps its own items (dialogs.h).
 */
#ifndef VESTAMO_TOOLBOX_CONTROLS_H
#define VESTAMO_TOOLBOX_CONTROLS_H

#include "platform/toolbox/menus.h"
#include "platform/toolbox/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ControlRecord *ControlHandle;
typedef ControlHandle ControlRef;
typedef void (*ControlActionProcPtr)(ControlHandle theControl, short partCode);

/* Control definitions (procID); the low 3 bits of button kinds are variations we ignore. */
enum {
  pushButProc = 0,
  checkBoxProc = 1,
  radioButProc = 2,
  scrollBarProc = 16,
  popupMenuProc = 1008
};

/* Part codes */
enum {
  kControlNoPart = 0,
  kControlMenuPart = 2,     /* pop-up */
  inButton = 10,
  inCheckBox = 11,          /* check boxes and radio buttons */
  inUpButton = 20,          /* scroll bar: up or left arrow */
  inDownButton = 21,        /* down or right arrow */
  inPageUp = 22,            /* track above or left of the thumb */
  inPageDown = 23,          /* track below or right of the thumb */
  inThumb = 129
};

enum {
  kControlInactive = 255    /* HiliteControl: dimmed, not found by FindControl */
};

/* Making and disposing */
ControlHandle NewControl(WindowPtr owner, const struct Rect *boundsRect, ConstStringPtr title,
                         Boolean visible, short value, short min, short max, short procID,
                         long refCon);  /* nil for a window not ours, an unknown procID, or a
                                           pop-up whose menu is missing */
ControlHandle GetNewControl(short controlID, WindowPtr owner); /* from 'CNTL'; nil with
                                           ResError() when missing or damaged */
void DisposeControl(ControlHandle theControl);
void KillControls(WindowPtr window);  /* disposes of all the window's controls */

/* Showing and drawing */
void ShowControl(ControlHandle theControl);
void HideControl(ControlHandle theControl);
Boolean IsControlVisible(ControlHandle theControl);
void HiliteControl(ControlHandle theControl, short hiliteState); /* 0 normal, a part code to
                                           show that part pressed, 255 inactive */
short GetControlHilite(ControlHandle theControl);
void DrawControls(WindowPtr window);
void Draw1Control(ControlHandle theControl);
void UpdateControls(WindowPtr window, RgnHandle updateRgn); /* those meeting the region */

/* Place and size (local coordinates) */
void MoveControl(ControlHandle theControl, short h, short v);
void SizeControl(ControlHandle theControl, short w, short h);
void GetControlBounds(ControlHandle theControl, struct Rect *pBounds);

/* Values and properties */
short GetControlValue(ControlHandle theControl);
void SetControlValue(ControlHandle theControl, short value);
short GetControlMinimum(ControlHandle theControl);
void SetControlMinimum(ControlHandle theControl, short min);
short GetControlMaximum(ControlHandle theControl);
void SetControlMaximum(ControlHandle theControl, short max);
long GetControlReference(ControlHandle theControl);
void SetControlReference(ControlHandle theControl, long data);
void SetControlTitle(ControlHandle theControl, ConstStringPtr title);
void GetControlTitle(ControlHandle theControl, StringPtr title);
short GetControlVariant(ControlHandle theControl);   /* its procID */
WindowPtr GetControlOwner(ControlHandle theControl);
MenuHandle GetControlPopupMenuHandle(ControlHandle theControl); /* nil unless a pop-up */
void SetControlAction(ControlHandle theControl, ControlActionProcPtr actionProc);
ControlActionProcPtr GetControlAction(ControlHandle theControl);
/* The font and size its title is drawn in from now on (the system font at 12 pixels until
   set; size 0 means 12); the control is not redrawn. */
void SetControlTextFont(ControlHandle theControl, short font, short size);
void GetControlTextFont(ControlHandle theControl, short *font, short *size);

/* Finding and tracking (local coordinates) */
short FindControl(struct Point thePoint, WindowPtr theWindow, ControlHandle *theControl);
short TestControl(ControlHandle theControl, struct Point thePt); /* the part, 0 for none */
short TrackControl(ControlHandle theControl, struct Point startPoint,
                   ControlActionProcPtr actionProc); /* the part released on, 0 for none; a nil
                                           actionProc takes the control's own (SetControlAction) */

#ifdef __cplusplus
}
#endif

#endif
