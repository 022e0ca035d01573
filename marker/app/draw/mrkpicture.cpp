/*
 * mrkpicture.cpp: marker pictures and the Copy command of the marker window. Leaves the pieces
 * to piecedraw.cpp.
 */
#include "marker/app/draw/mrkpicture.h"

#include "marker/app/draw/mrkcolors.h"
#include "marker/app/draw/mrkdraw.h"
#include "marker/app/draw/piecedraw.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/placedlists.h"
#include "output/draw/drawglobals.h"
#include "patmodel/geommove.h"
#include "patmodel/viewmap.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/scrap.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"

namespace {

PicHandle plainRecording(const Rect *r, short) { return openOffscreen(r, 1); }

double noTextScale(short) { return 1.0; }

/* The picture frame: the fabric (to the used length when asked), scaled, with the margin. */
Rect pictureFrame(MrkDoc **marker, double scale, short margin, bool toUsedLength) {
  // The margin is added after the scaling, so it is the same number of picture pixels at any
  // scale. The used length replaces only the far x edge; the fabric's height stays.
  const MrkOptionRec *o = *(*marker)->options;
  DRect d = {o->fabricRect.left, o->fabricRect.top, o->fabricRect.right, o->fabricRect.bottom};
  if (toUsedLength) d.x1 = o->markerLength;
  Rect r;
  dRectToRect(d, &r);
  scaleRect(&r, scale, scale);
  InsetRect(&r, (short)-margin, (short)-margin);
  return r;
}

/* The display scale of the current marker replaced for a picture and put back after it. */
struct ScaleSwap {
  // Puts the scale into the current marker's state and into gMarkerViewScale together, and marks
  // the outlines only when the value really changes. The current marker must stay the same while
  // the object lives, because the state handle is taken once but the outlines are marked through
  // gCurMarker.
  explicit ScaleSwap(double scale) : pictureScale(scale) {
    state = (*(*gCurMarker)->patDoc)->state;
    kept = (*state)->scale;
    set(scale, kept);
  }
  // Both scales return to the value the state held at the start; gMarkerViewScale has no saved
  // value of its own.
  ~ScaleSwap() { set(kept, pictureScale); }
  void set(double to, double from) {
    (*state)->scale = to;
    gMarkerViewScale = to;
    if (to != from) markAllOutlines(gCurMarker);
  }
  MrkStateRec **state;
  double kept, pictureScale;
};

void drawAllPieces(int useLabelFont) {
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, gCurMarker, &cursor); p;
       p = getNextPatInstance(&cursor))
    drawPatInstance(p, gCurMarker, useLabelFont);
}

}  // namespace

PicHandle (*gMrkOpenOffscreenAtResolution)(const Rect *r, short resolution) = plainRecording;
double (*gMrkTextScaleForResolution)(short resolution) = noTextScale;

PicHandle makeMarkerPicture(MrkDoc **marker, double scale, short margin) {
  if (!marker || !gCurMarker) return nullptr;
  Rect frame = pictureFrame(marker, scale, margin, !mrkHasNoVisiblePieces(marker));
  /* openOffscreen leaves nothing open when it answers nil; closing here would close a world
     another caller has open. */
  PicHandle pic = openOffscreen(&frame, 1);
  if (allocFailed(pic)) return nullptr;
  // Set only after the recording has opened, so the early return has nothing to undo. While it is
  // 1 the piece drawing omits notch symbols and annotations.
  gDrawingPicture = 1;
  TextFont(gLabelFont);
  TextSize(9);
  {
    ScaleSwap swap(scale);
    // A reference to the live option word, because drawPatInstance reads it from the marker. With
    // flags 0x5002, kept is 0x5000, the pieces are drawn with 0x2, and the final or gives 0x5002
    // again.
    uint32_t &flags = (*(*gCurMarker)->options)->flags;
    const uint32_t kept = flags & (kMrkShowTranslucent | kMrkShowDrills);
    flags &= ~(kMrkShowTranslucent | kMrkShowDrills);
    Rect r = frame;
    InsetRect(&r, margin, margin);
    // FrameRect draws inside its rectangle, so one more row and column puts the black line on the
    // fabric's far edge itself.
    r.bottom++;
    r.right++;
    FrameRect(&r);
    InsetRect(&r, (short)-margin, (short)-margin);
    r.bottom++;
    r.right++;
    setForeRGB(gMrkColorTable[kMrkWhite]);
    FrameRect(&r);
    restoreForeColor();
    drawAllPieces(1);
    flags |= kept;
    closeOffscreen();
    gDrawingPicture = 0;
  }
  return pic;
}

PicHandle makeMarkerReportPicture(MrkDoc **marker, double scale, short margin, short resolution) {
  if (!marker || !gCurMarker) return nullptr;
  Rect frame = pictureFrame(marker, scale, margin, true);
  // The division by 72 is in whole numbers: 300 dots per inch counts as 4, which gives size 36 at
  // factor 1.
  const short textSize =
      (short)nint((double)(resolution / 72) * 9 * gMrkTextScaleForResolution(resolution));
  PicHandle pic = gMrkOpenOffscreenAtResolution(&frame, resolution);
  if (allocFailed(pic)) return nullptr;
  gDrawingPicture = 1;
  TextSize(textSize);
  TextFont(gLabelFont);
  {
    ScaleSwap swap(scale);
    Rect r = frame;
    InsetRect(&r, margin, margin);
    FrameRect(&r);
    // Passing 0 keeps drawPieceLabel from replacing the font and size set above with the screen
    // label's.
    drawAllPieces(0);
    gDrawingPicture = 0;
    closeOffscreen();
  }
  return pic;
}

int copyMarkerPictureToClipboard(MrkDoc **marker, double scale, short margin) {
  PicHandle pic = makeMarkerPicture(marker, scale, margin);
  if (!pic) return 0;
  // The scrap is emptied only once a picture exists, so a failed Copy keeps the earlier contents.
  ZeroScrap();
  // PutScrap gets a bare pointer into the picture's block, so the handle is locked until it has
  // copied the data; only then is the picture disposed of.
  HLock((Handle)pic);
  PutScrap(GetHandleSize((Handle)pic), FOUR_CC('P', 'I', 'C', 'T'), *pic);
  HUnlock((Handle)pic);
  KillPicture(pic);
  return 1;
}

int copyMarkerPicture(void) {
  if (!gCurMarker) return 0;
  // The picture scale equals the display scale here, so ScaleSwap finds no change and leaves the
  // outlines unmarked.
  return copyMarkerPictureToClipboard(gCurMarker, (*(*(*gCurMarker)->patDoc)->state)->scale, 10);
}
