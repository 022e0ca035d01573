/*
 * pwintips.cpp: the tooltips of pattern windows (see pwintips.h).
 */
#include "shell/windows/pwintips.h"

#include <string.h>

#include "patmodel/patdoc.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "platform/winsvc/tooltip.h"
#include "shell/windows/docwindows.h"
#include "shell/windows/furniture.h"

namespace {

// Null if the window, its info record, the document or its state is missing; the routines that add
// or update tips then do nothing.
DocStateRec *stateOf(WindowPtr window) {
  WindowInfoRec **info = window ? getWindowInfo(window) : nullptr;
  PatDoc **doc = info ? (*info)->doc : nullptr;
  return doc && (*doc)->state ? *(*doc)->state : nullptr;
}

/* Entry n of string list id as a zero-terminated string. */
void listText(short id, int n, char out[256]) {
  // A Pascal string carries its length, 255 at most, in the first byte, so text and closing zero
  // fit in 256 bytes. An entry that does not exist gives an empty text.
  Str255 s;
  s[0] = 0;
  GetIndString(s, id, (short)n);
  memcpy(out, s + 1, s[0]);
  out[s[0]] = 0;
}

ToolInfoRec *newInfo(void) { return (ToolInfoRec *)NewPtrClear((Size)sizeof(ToolInfoRec)); }

/* A tip over r with entry n of list id; the tip and its record, nil both when it cannot be
   made (the window then simply shows no tip there). */
void makeTip(WindowPtr window, const Rect &r, short id, int n, struct Tooltip **tip, ToolInfoRec **info) {
  *tip = nullptr;
  *info = newInfo();
  // Tip and record are stored as a pair or not at all, so testing the tip alone is enough later.
  // The two slots are overwritten without looking at what they held, so a window's tips are to be
  // made once.
  if (!*info) return;
  char text[256];
  listText(id, n, text);
  *tip = createTooltip(window, &r, text, *info);
  if (!*tip) {
    DisposePtr((Ptr)*info);
    *info = nullptr;
  }
}

/* The area of window-part slot 1 to 14 in the current layout. */
Rect partArea(int slot) {
  const Rect &z = gPWinRects[2];
  /* The tips of the zoom control's zones; the zoom-in tip begins a pixel before its zone. */
  const short e1 = (short)(z.left + zoomControlZoneEdge(1, (short)(z.right - z.left)));
  // For a control 57 wide at left 0 the tips cover 0 to 13, 13 to 43 and 43 to 57. Slots from 8 on
  // are read-out fields, so 8 gives field 1 and 14 gives field 7.
  const short e2 = (short)(z.left + zoomControlZoneEdge(2, (short)(z.right - z.left)) - 1);
  switch (slot) {
    case 1: return Rect{z.top, z.left, z.bottom, e1};
    case 2: return Rect{z.top, e2, z.bottom, z.right};
    case 3: return Rect{z.top, e1, z.bottom, e2};
    case 4: return gPWinRects[3];
    case 5: return gPWinRects[4];
    case 6: return gPWinRects[8];
    case 7: return gPWinRects[10];
    default: return gReadoutRects[slot - 7];
  }
}

} // namespace

int toolTooltipIndex(int group, WindowPtr window) {
  if (group < 0 || group >= kToolGroupCount) return 0;
  int base = 0;
  // String list entries count from 1, and the earlier groups' counts give the offset. For group 6
  // that is 11, so tool 6 is entry 12 and 602 is entry 11 + 2 + 1 = 14; arrow variant 51 is entry
  // 2.
  for (int g = 0; g < group; g++) base += (int)gGroupToolCount[g];
  const DocStateRec *st = stateOf(window);
  const int32_t v = st ? st->groupTool[group] : group;
  if (v < 18) return base + 1;
  if (group == 0) return base + (int)(v - 50) + 1;
  return base + (int)(v - 100 * group) + 1;
}

void addToolTooltips(WindowPtr window) {
  DocStateRec *st = stateOf(window);
  if (!st) return;
  for (int g = 0; g < kToolGroupCount; g++)
    makeTip(window, gButtonRects[g], kToolTipList, toolTooltipIndex(g, window), &st->toolTips[g],
            &st->toolTipInfo[g]);
}

void addSnapTooltips(WindowPtr window) {
  DocStateRec *st = stateOf(window);
  if (!st) return;
  // List entries run from 1 while buttons and tip slots run from 0, hence the k - 1.
  for (int k = 1; k <= kSnapButtonCount; k++)
    makeTip(window, gButtonRects[kSnapButtonBase + k - 1], kSnapTipList, k, &st->snapTips[k - 1],
            &st->snapTipInfo[k - 1]);
}

void addWindowPartTooltips(WindowPtr window) {
  DocStateRec *st = stateOf(window);
  if (!st) return;
  for (int slot = 1; slot <= kPartTipSlots; slot++)
    makeTip(window, partArea(slot), kPartTipList, slot, &st->partTips[slot], &st->partTipInfo[slot]);
  // Done after the loop because these calls need the finished tips. The entry field's tip is
  // switched off first, then both switchable tips are set from the document's state.
  if (st->partTips[kEntryFieldTipSlot]) tbActivateTooltip(st->partTips[kEntryFieldTipSlot], 0);
  setTooltipActive(kRulerCornerTipSlot, window);
  setTooltipActive(kEntryFieldTipSlot, window);
}

void addPWindowTooltips(WindowPtr window) {
  addToolTooltips(window);
  addSnapTooltips(window);
  addWindowPartTooltips(window);
}

void updateToolTooltip(int32_t tool, WindowPtr window) {
  if (tool == 17) return;
  // The tool merely selects the group, 602 giving 6. The text comes from the group's remembered
  // variant, so groupTool must be updated before this is called.
  const int group = tool < 17 ? (int)tool : (tool == 51 || tool == 52) ? 0 : (int)(tool / 100);
  DocStateRec *st = stateOf(window);
  if (!st || group < 0 || group >= kToolGroupCount || !st->toolTips[group]) return;
  char text[256];
  listText(kToolTipList, toolTooltipIndex(group, window), text);
  setTooltipText(st->toolTips[group], st->toolTipInfo[group], text);
}

void updateWindowPartTooltips(WindowPtr window) {
  DocStateRec *st = stateOf(window);
  if (!st) return;
  // The areas come from the shared gPWinRects, so this window's layout must be in place first. The
  // ruler corner and read-out fields keep their places from initPaletteLayout and need no update.
  for (int slot = 1; slot <= 6; slot++)
    if (st->partTips[slot]) {
      const Rect r = partArea(slot);
      setTooltipRect(st->partTips[slot], st->partTipInfo[slot], &r);
    }
}

void setTooltipActive(int slot, WindowPtr window) {
  DocStateRec *st = stateOf(window);
  if (!st || (slot != kRulerCornerTipSlot && slot != kEntryFieldTipSlot) || !st->partTips[slot]) return;
  const bool on = slot == kRulerCornerTipSlot ? (st->dispA & kDispARulers) != 0 : st->readoutMode == 7;
  activateTooltip(st->partTips[slot], st->partTipInfo[slot], on ? 1 : 0);
}

// The tips are reached through the window's info record and document, so both must still exist
// when this runs.
void disposePWindowTooltips(WindowPtr window) { disposeDocTooltips(stateOf(window)); }
