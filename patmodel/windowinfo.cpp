/*
 * windowinfo.cpp: the globals of the current pattern window (see windowinfo.h).
 */
#include "patmodel/windowinfo.h"

WindowPtr gCurPatWindow = nullptr;
Rect gPWinRects[kPWinRectCount];
