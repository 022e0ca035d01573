/*
 * controlsInt.h: the control record and the layout of scroll bars, shared by the control
 * manager (controls.cpp), the drawing of controls (controldraw.cpp) and the list manager, whose
 * lists carry a scroll bar. Programs see only the calls of controls.h.
 */
#ifndef VESTAMO_TOOLBOX_CONTROLS_INT_H
#define VESTAMO_TOOLBOX_CONTROLS_INT_H

#include <string>

#include "platform/toolbox/controls.h"
#include "platform/toolbox/uiGeomInt.h"

enum class ControlKind { button, checkBox, radio, scrollBar, popup };

struct ControlRecord {
  WindowPtr pOwner = nullptr;   /* the window that lists it */
  ControlKind eKind = ControlKind::button;
  short procID = 0;             /* as given, for GetControlVariant */
  Rect rBounds{};               /* local to the owner */
  std::string title;
  short value = 0;
  short min = 0;
  short max = 0;
  short hilite = 0;             /* 0, a part being pressed, or 255 inactive */
  bool bVisible = true;
  long refCon = 0;
  ControlActionProcPtr xAction = nullptr; /* SetControlAction */
  MenuHandle hMenu = nullptr;   /* pop-up: its menu (not owned: the menu manager's) */
  int thumbDrag = -1;           /* while the thumb is dragged: its offset along the
                                   track, drawn as feedback; -1 otherwise */
  short txFont = 0;             /* the title's font and size (SetControlTextFont) */
  short txSize = 12;
};

namespace tbui {

constexpr int kScrollArrow = 16;   /* arrow boxes are square at the ends of the bar */
constexpr int kScrollThumb = 16;   /* the thumb's length along the bar */

struct ScrollLayout {
  bool bVertical;   /* taller than wide */
  Rect rUp, rDown;  /* arrow boxes */
  Rect rTrack;      /* between the arrows */
  Rect rThumb;      /* empty when the bar cannot move or is too short for one */
  int slack;        /* pixels the thumb can travel along the track */
};
ScrollLayout scrollLayout(const ControlRecord *c);
Rect thumbAt(const ScrollLayout &l, int offset); /* the thumb offset pixels into the track */
bool controlIsListed(const ControlRecord *c);    /* false for a pointer not (or no longer) ours */

} // namespace tbui

/* Drawing (controldraw.cpp). tbDrawControl draws in the owner's port, nothing for a hidden
   control or window; the faces draw in the current port and serve the dialog items too. */
void tbDrawControl(ControlRecord *c);
namespace tbui {
/* The faces' text is in the system font at 12 pixels unless font and size say otherwise. */
void drawButtonFace(const Rect &r, const std::string &title, bool bPressed, bool bDimmed,
                    short font = 0, short size = 12);
void drawBoxFace(const Rect &r, const std::string &title, bool bOn, bool bRadio, bool bPressed,
                 bool bDimmed, short font = 0, short size = 12);  /* check box or radio button
                                   with its title */
void drawPopupFace(const Rect &r, const std::string &text, bool bDimmed, short font = 0,
                   short size = 12);
void drawTextIn(const Rect &r, const std::string &text, bool bCentre, bool bDimmed,
                short font = 0, short size = 12); /* one line, vertically centred, cut at the box */
void setInk(unsigned rgb);       /* foreground colour from 0xRRGGBB */

/* While it lives, the current port's clip is narrowed to r (within the clip it had). */
class NarrowedClip {
 public:
  explicit NarrowedClip(const Rect &r);
  ~NarrowedClip();
  NarrowedClip(const NarrowedClip &) = delete;
  NarrowedClip &operator=(const NarrowedClip &) = delete;

 private:
  RgnHandle saved_;   /* the clip to give back */
};
} // namespace tbui

#endif
