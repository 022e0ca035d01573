/*
 * drawing.h: drawing ports, pens, colours, patterns, lines and shapes of the toolbox layer.
 *
 * A port is a drawing environment over a pixel map: the port rectangle, the local coordinate
 * origin, the clip and visible regions, the pen, the text state and the colours. Everything is
 * drawn in the current port, in its local coordinates, clipped to visRgn and clipRgn and to the
 * pixel map. Coordinates are 16-bit; a pixel (h, v) is the one whose top-left corner is the point
 * (h, v), so a rectangle covers the pixels from top-left inclusive to bottom-right exclusive.
 *
 * Pixel maps are 32 bits (0x00RRGGBB in a native uint32), 8 bits (indices into the fixed colour
 * table of tbIndexToRGB, 0 white) or 1 bit (most significant bit leftmost, rows top down, 1 = ink).
 *
 * This header owns the port record and the shape calls; regions (regions.h), polygons
 * (polygons.h), offscreen worlds and copy-bits (offscreen.h), pictures (pictures.h), text
 * (drawtext.h) and PNG output (pngout.h) have headers of their own. The window manager builds its
 * window ports on this record.
 */
#ifndef VESTAMO_TOOLBOX_DRAWING_H
#define VESTAMO_TOOLBOX_DRAWING_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records shared by the drawing managers ---- */

typedef struct Pattern {   /* 8 x 8 bits, row 0 first, most significant bit leftmost; 1 = fore */
  uint8_t pat[8];
} Pattern;

typedef struct MacRegion MacRegion;    /* layout in regions.h */
typedef MacRegion *RgnPtr, **RgnHandle;
typedef struct MacPolygon MacPolygon;  /* layout in polygons.h */
typedef MacPolygon *PolyPtr, **PolyHandle;
typedef struct Picture Picture;        /* layout in pictures.h */
typedef Picture *PicPtr, **PicHandle;

/* A 1-bit bitmap. rowBytes without the 0x8000 flag marks a plain BitMap; with it the record is
   the head of a PixMap and pixelSize says the depth (copy-bits accepts either). */
typedef struct BitMap {
  Ptr baseAddr;     /* first byte of the top row */
  short rowBytes;   /* bytes per row; flags 0x8000 (pixel map) and 0x4000 are masked off */
  Rect bounds;      /* local coordinates of the map's top-left pixel and extent */
} BitMap;

typedef struct PixMap {
  Ptr baseAddr;     /* first byte of the top row */
  short rowBytes;   /* bytes per row | 0x8000; at most 0x3FFE bytes */
  Rect bounds;      /* local coordinates of the map (moved by SetOrigin) */
  short pixelSize;  /* 1, 8 or 32 */
  short hRes;       /* horizontal resolution, dots per inch */
  short vRes;       /* vertical resolution */
} PixMap;
typedef PixMap *PixMapPtr, **PixMapHandle;

enum { pixMapFlag = (short)0x8000, rowBytesMask = 0x3FFF };

typedef struct PenState {   /* what GetPenState saves and SetPenState restores */
  Point pnLoc;
  Point pnSize;
  short pnMode;
  Pattern pnPat;
} PenState;

typedef struct GrafPort GrafPort;
typedef GrafPort *GrafPtr, *CGrafPtr;

typedef struct FontInfo FontInfo;  /* layout in drawtext.h */

/* Hooks a port may install for its text; nil fields use the standard routines (drawtext.h). */
typedef struct QDProcs {
  void (*textProc)(short byteCount, const void *textBuf, Point numer, Point denom);
  short (*txMeasProc)(short byteCount, const void *textBuf, Point *numer, Point *denom,
                      FontInfo *info);
} QDProcs;

typedef unsigned char Style;   /* bold 1, italic 2, underline 4, outline 8, shadow 16,
                                  condense 32, extend 64 */

struct TbPortState;   /* the layer's own cache per port (clip cache, recording) */

struct GrafPort {
  PixMapHandle portPixMap;  /* where the pixels go; not owned unless the port made it */
  Rect portRect;            /* the port's drawing area in local coordinates */
  RgnHandle visRgn;         /* part of the port that can be seen (owned) */
  RgnHandle clipRgn;        /* the program's clip (owned) */
  Pattern bkPat;            /* pattern used by erase */
  Pattern fillPat;          /* pattern of the last fill */
  Point pnLoc;              /* pen location */
  Point pnSize;             /* pen width (h) and height (v); 0 in either draws nothing */
  short pnMode;             /* pen transfer mode (patCopy ...) */
  Pattern pnPat;            /* pen pattern */
  short pnVis;              /* 0 and above: the pen draws; negative: hidden */
  short txFont;             /* font number */
  Style txFace;             /* text face */
  short txMode;             /* text transfer mode (srcOr ...) */
  short txSize;             /* text size in pixels; 0 means 12 */
  RGBColor rgbFgColor;      /* foreground (ink) colour */
  RGBColor rgbBkColor;      /* background colour */
  RGBColor rgbOpColor;      /* weight of the blend mode, per component */
  QDProcs *grafProcs;       /* text hooks; nil for the standard ones */
  long refCon;              /* free for the owner (window manager) */
  struct TbPortState *state;/* layer-private */
};

typedef struct GDevice {    /* a graphics device: the screen or an offscreen world's own */
  PixMapHandle gdPMap;      /* the device's pixels (nil for the screen until a display is set) */
  Rect gdRect;              /* its bounds in global coordinates */
} GDevice;
typedef GDevice *GDPtr, **GDHandle;

/* Transfer modes */
enum {
  srcCopy = 0, srcOr = 1, srcXor = 2, srcBic = 3,
  notSrcCopy = 4, notSrcOr = 5, notSrcXor = 6, notSrcBic = 7,
  patCopy = 8, patOr = 9, patXor = 10, patBic = 11,
  notPatCopy = 12, notPatOr = 13, notPatXor = 14, notPatBic = 15,
  blend = 32          /* result = source x opColor + destination x (1 - opColor), per component */
};

/* The old eight colours for ForeColor and BackColor */
enum {
  whiteColor = 30, blackColor = 33, yellowColor = 69, magentaColor = 137,
  redColor = 205, cyanColor = 273, greenColor = 341, blueColor = 409
};

/* Text faces */
enum { normal = 0, bold = 1, italic = 2, underline = 4, outline = 8, shadow = 16,
       condense = 32, extend = 64 };

/* Pattern list of the system (GetIndPattern) */
enum { sysPatListID = 0, tbSysPatCount = 38 };

/* ---- Ports ---- */
void OpenPort(GrafPtr port);                  /* fresh port over the main device's pixels */
void tbOpenPortOnPixMap(GrafPtr port, PixMapHandle pm); /* fresh port over a pixel map, portRect
                                                           = the map's bounds */
void ClosePort(GrafPtr port);                 /* frees the port's regions and cache */
void InitPort(GrafPtr port);                  /* pen, text, colours and regions back to default */
void GetPort(GrafPtr *port);
void SetPort(GrafPtr port);
GrafPtr tbCurrentPort(void);                  /* nil when no port has been set */
void GetPortBounds(GrafPtr port, Rect *r);    /* portRect */
void PortSize(short width, short height);     /* resizes portRect of the current port */
void MovePortTo(short leftGlobal, short topGlobal);
void SetOrigin(short h, short v);             /* moves local coordinates; clip stays put */
void GetOrigin(Point *origin);                /* top-left of portRect */
void ClipRect(const Rect *r);
void GetClip(RgnHandle rgn);                  /* copies the clip into rgn */
void SetClip(RgnHandle rgn);                  /* copies rgn into the clip */
RgnHandle GetPortVisibleRegion(GrafPtr port, RgnHandle visRgn); /* copy, returns visRgn */
void SetPortVisibleRegion(GrafPtr port, RgnHandle visRgn);      /* copies it in */
void LocalToGlobal(Point *pt);
void GlobalToLocal(Point *pt);
void HidePen(void);
void ShowPen(void);

/* ---- Devices ---- */
GDHandle GetMainDevice(void);
GDHandle GetGDevice(void);
void SetGDevice(GDHandle gdh);
void tbSetMainDevicePixMap(PixMapHandle pm);  /* for the display backend: the frame surface */
void ScreenRes(short *hRes, short *vRes);     /* dots per inch of the screen */
void CTabChanged(void *ctab);                 /* accepted; colour tables are fixed */
OSErr QDError(void);                          /* result of the last drawing call */

/* ---- Pen ---- */
void GetPen(Point *pt);
void GetPenState(PenState *ps);
void SetPenState(const PenState *ps);
void PenSize(short width, short height);
void PenMode(short mode);
void PenPat(const Pattern *pat);
void PenNormal(void);                         /* 1 x 1, patCopy, black */
void BackPat(const Pattern *pat);
void MoveTo(short h, short v);
void Move(short dh, short dv);
void LineTo(short h, short v);
void Line(short dh, short dv);
/* MoveTo(aPt[0]) and then LineTo(aPt[i]) for i = 1 .. nPt - 1: the same pixels in every pen
   mode and depth, the same recordings, the pen left at the last point; a painted line of many
   short segments costs one set-up instead of one per segment. */
void tbPolyLine(const Point *aPt, long nPt);
/* FrameOval(&aRect[i]) for i = 0 .. nRect - 1: the same pixels in every pen mode and depth and
   the same recordings; many small ovals of one size (the rings round an outline's corners)
   cost one set-up instead of one each. */
void tbFrameOvals(const Rect *aRect, long nRect);
/* Whether the current port records what is drawn (a region, polygon or picture is open). */
Boolean tbPortRecording(void);

/* ---- Patterns ---- */
void GetQDGlobalsBlack(Pattern *pat);
void GetQDGlobalsWhite(Pattern *pat);
void GetQDGlobalsGray(Pattern *pat);          /* 50 % */
void GetQDGlobalsLightGray(Pattern *pat);     /* 25 % */
void GetQDGlobalsDarkGray(Pattern *pat);      /* 75 % */
void GetIndPattern(Pattern *pat, short patListID, short index); /* index 1 to 38; out of range
                                                                   gives black */

/* ---- Colours ---- */
void RGBForeColor(const RGBColor *c);
void RGBBackColor(const RGBColor *c);
void GetForeColor(RGBColor *c);
void GetBackColor(RGBColor *c);
void OpColor(const RGBColor *c);
void ForeColor(long oldColor);                /* one of the eight old colour constants */
void BackColor(long oldColor);
void tbIndexToRGB(uint8_t index, RGBColor *c);/* the fixed 8-bit colour table */

/* ---- Rectangles ---- */
void SetRect(Rect *r, short left, short top, short right, short bottom);
void SetPt(Point *pt, short h, short v);
void OffsetRect(Rect *r, short dh, short dv);
void InsetRect(Rect *r, short dh, short dv);
Boolean SectRect(const Rect *a, const Rect *b, Rect *dst);  /* false and empty when apart */
void UnionRect(const Rect *a, const Rect *b, Rect *dst);
Boolean PtInRect(Point pt, const Rect *r);
Boolean EmptyRect(const Rect *r);             /* true for empty and inverted rectangles */
Boolean EqualRect(const Rect *a, const Rect *b);

/* ---- Shapes: frame with the pen, paint with the pen, erase with the background, invert,
        fill with a pattern ---- */
void FrameRect(const Rect *r);
void PaintRect(const Rect *r);
void EraseRect(const Rect *r);
void InvertRect(const Rect *r);
void FillRect(const Rect *r, const Pattern *pat);
void FrameRoundRect(const Rect *r, short ovalWidth, short ovalHeight);
void PaintRoundRect(const Rect *r, short ovalWidth, short ovalHeight);
void EraseRoundRect(const Rect *r, short ovalWidth, short ovalHeight);
void InvertRoundRect(const Rect *r, short ovalWidth, short ovalHeight);
void FillRoundRect(const Rect *r, short ovalWidth, short ovalHeight, const Pattern *pat);
void FrameOval(const Rect *r);
void PaintOval(const Rect *r);
void EraseOval(const Rect *r);
void InvertOval(const Rect *r);
void FillOval(const Rect *r, const Pattern *pat);
/* Arcs of the oval in r: angles in degrees, 0 at the top, clockwise; a negative extent runs
   counter-clockwise; 45 degrees passes through the rectangle's corner. */
void FrameArc(const Rect *r, short startAngle, short arcAngle);
void PaintArc(const Rect *r, short startAngle, short arcAngle);
void EraseArc(const Rect *r, short startAngle, short arcAngle);
void InvertArc(const Rect *r, short startAngle, short arcAngle);
void FillArc(const Rect *r, short startAngle, short arcAngle, const Pattern *pat);

#ifdef __cplusplus
}
#endif

#endif
