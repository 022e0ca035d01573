/*
 * windows.h: the window manager of the toolbox layer.
 *
 * All windows live inside one frame surface, which plays the role of the MDI frame: the menu bar
 * runs along its top and the rest, the document area, is where windows stand. Coordinates called
 * global are pixels of the frame surface; a window's own (local) coordinates put (0, 0) at the
 * top-left corner of its content.
 *
 * The window list runs front to back. The front visible window is the active one; selecting a
 * window queues a deactivate event for the old one and an activate event for the new one, and
 * those come out of the event queue before any other event. Each window has an update area that
 * invalidating adds to; while it is not empty, the event calls hand out an update event for the
 * window once nothing else is queued, front window first, until BeginUpdate takes it over.
 * The message of an update or activate event is a window number: GetEventWindow turns it back
 * into the window (pointers do not fit the 32-bit message).
 *
 * This file owns the list, the frame's geometry, part codes, tracking of drags, grows and boxes,
 * and update areas. Drawing the frames and the window ports belong to windowdraw.cpp, controls
 * to controls.h, dialogs to dialogs.h.
 */
#ifndef VESTAMO_TOOLBOX_WINDOWS_H
#define VESTAMO_TOOLBOX_WINDOWS_H

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/events.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WindowRecord *WindowPtr;
typedef WindowPtr WindowRef;

/* Window definitions (the low 4 bits of a procID choose one; the rest is ignored) */
enum {
  documentProc = 0,    /* title bar, close box, grow box */
  dBoxProc = 1,        /* modal dialog frame */
  plainDBoxProc = 2,   /* one-pixel frame */
  altDBoxProc = 3,     /* frame with a shadow */
  noGrowDocProc = 4,   /* title bar, close box */
  movableDBoxProc = 5, /* movable modal: title bar only */
  zoomDocProc = 8,     /* document with grow and zoom boxes */
  zoomNoGrow = 12      /* document with a zoom box only */
};

/* Part codes of FindWindow */
enum {
  inDesk = 0,
  inMenuBar = 1,
  inSysWindow = 2,
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
  inZoomIn = 7,   /* the window is zoomed: the zoom box goes back to the user's size */
  inZoomOut = 8   /* the zoom box makes it fill the document area */
};

/* Window kinds */
enum {
  dialogKind = 2,
  userKind = 8
};

#define kWindowInFront ((WindowPtr)-1)  /* behind argument: in front of all */

/* The frame surface */
void GetFrameBounds(struct Rect *pBounds);   /* global: (0, 0) to the frame's size */
void SetFrameSize(short width, short height); /* the backend's frame was resized */
void GetDocumentArea(struct Rect *pArea);    /* the frame below the menu bar */
short GetMBarHeight(void);

/* Creating and disposing */
WindowPtr NewCWindow(void *wStorage, const struct Rect *boundsRect, ConstStringPtr title,
                     Boolean visible, short procID, WindowPtr behind, Boolean goAwayFlag,
                     long refCon); /* boundsRect is the content in global coordinates; nil for
                                      an inverted rectangle or when memory is short */
WindowPtr NewWindow(void *wStorage, const struct Rect *boundsRect, ConstStringPtr title,
                    Boolean visible, short procID, WindowPtr behind, Boolean goAwayFlag,
                    long refCon);
WindowPtr GetNewCWindow(short windowID, void *wStorage, WindowPtr behind); /* from 'WIND';
                                      nil with ResError() when missing or damaged */
void DisposeWindow(WindowPtr window);
void CloseWindow(WindowPtr window);

/* Showing and ordering */
void ShowWindow(WindowPtr window);
void HideWindow(WindowPtr window);
void SelectWindow(WindowPtr window);  /* to the front, active */
void BringToFront(WindowPtr window);  /* to the front, activation unchanged */
void SendBehind(WindowPtr window, WindowPtr behindWindow); /* nil: to the back */
void HiliteWindow(WindowPtr window, Boolean fHilite);
WindowPtr FrontWindow(void);          /* the front visible window, or nil */
void tbSetWindowFloating(WindowPtr window, Boolean floating); /* a floating window (a tip) is
                                         drawn in front of the others but never becomes the
                                         active one, takes no keys and is never found under the
                                         mouse; make it floating before showing it */
WindowPtr GetWindowList(void);        /* first in the list, visible or not */
WindowPtr GetNextWindow(WindowPtr window);
Boolean IsWindowVisible(WindowPtr window);
Boolean IsWindowHilited(WindowPtr window);

/* Properties */
short GetWindowKind(WindowPtr window);
void SetWindowKind(WindowPtr window, short kind);
long GetWRefCon(WindowPtr window);
void SetWRefCon(WindowPtr window, long data);
void SetWTitle(WindowPtr window, ConstStringPtr title);
void GetWTitle(WindowPtr window, StringPtr title);
short GetWVariant(WindowPtr window);                  /* its window definition, above */
void GetWindowContentRect(WindowPtr window, struct Rect *pGlobal);
void GetWindowStructureRect(WindowPtr window, struct Rect *pGlobal); /* with its frame */
void GetWindowPortBounds(WindowPtr window, struct Rect *pLocal);     /* (0, 0, height, width) */
void LocalToGlobalWindow(WindowPtr window, struct Point *pPoint);
void GlobalToLocalWindow(WindowPtr window, struct Point *pPoint);

/* Finding and tracking */
short FindWindow(struct Point thePoint, WindowPtr *pWindow);
void DragWindow(WindowPtr window, struct Point startPt, const struct Rect *boundsRect);
long GrowWindow(WindowPtr window, struct Point startPt, const struct Rect *sizeRect);
                      /* sizeRect: top/left the least height/width, bottom/right the most;
                         result height << 16 | width, 0 when unchanged */
void MoveWindow(WindowPtr window, short hGlobal, short vGlobal, Boolean front);
void SizeWindow(WindowPtr window, short width, short height, Boolean fUpdate);
void ZoomWindow(WindowPtr window, short partCode, Boolean front);
Boolean TrackGoAway(WindowPtr window, struct Point thePt);
Boolean TrackBox(WindowPtr window, struct Point thePt, short partCode);
void SetWindowStandardState(WindowPtr window, const struct Rect *pGlobal);
void GetWindowStandardState(WindowPtr window, struct Rect *pGlobal);

/* Update areas (local coordinates of the window) */
void InvalWindowRect(WindowPtr window, const struct Rect *pLocal);
void ValidWindowRect(WindowPtr window, const struct Rect *pLocal);
Boolean GetWindowUpdateBounds(WindowPtr window, struct Rect *pLocal); /* false when empty */
short CountWindowUpdateRects(WindowPtr window);  /* the area as disjoint rectangles */
void BeginUpdate(WindowPtr window);  /* takes the area over as what is being redrawn */
void EndUpdate(WindowPtr window);
Boolean GetUpdatingBounds(WindowPtr window, struct Rect *pLocal); /* between Begin and End: the
                                      bounds of the area being redrawn */

/* Drawing in windows. A window's port draws into the frame surface within the part of its
   content that shows, and only in the area being redrawn between BeginUpdate and EndUpdate. */
GrafPtr GetWindowPort(WindowPtr window);   /* nil for a window not ours */
void SetPortWindowPort(WindowPtr window);
WindowPtr GetWindowFromPort(GrafPtr port); /* nil for a port of no window */
void DrawGrowIcon(WindowPtr window);       /* the grow box and the lines along the scroll bars */
PixMapHandle tbGetFramePixMap(void);       /* the frame surface (32 bits), for the display
                                              backends and for tests */

/* Events */
WindowPtr GetEventWindow(const struct EventRecord *pEvent); /* of an update or activate event;
                                      nil for others and for a window since disposed */

#ifdef __cplusplus
}
#endif

#endif
