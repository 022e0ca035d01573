/*
 * pictures.cpp: picture recording and playback (recording hooks only so far: nothing is recorded).
 */
#include "platform/toolbox/drawingInt.h"
namespace tb {
bool picRecording(GrafPtr) { return false; }
void picDiscard(GrafPtr) {}
void picRecLine(GrafPtr, Point, Point) {}
void picRecShape(GrafPtr, Verb, int, const Rect &, int, int, const Pattern *) {}
void picRecPoly(GrafPtr, Verb, PolyHandle, const Pattern *) {}
void picRecRgn(GrafPtr, Verb, RgnHandle, const Pattern *) {}
void picRecText(GrafPtr, const char *, int, Point, Point) {}
void picRecBits(GrafPtr, const Raster &, const Rect &, const Rect &, short, RgnHandle) {}
}
