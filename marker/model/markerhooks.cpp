/*
 * markerhooks.cpp: the defaults of the marker shell's and files' services (see markerhooks.h).
 */
#include "marker/model/markerhooks.h"

#include <math.h>

static double noFitScale(void) { return NAN; }
static void noScrollRange(ControlHandle, double) {}
static int noMarkerWindow(StringPtr) { return 0; }
static RgnHandle noPaletteImage(MPieceRec **, RgnHandle, MrkDoc **) { return nullptr; }
static void noPaletteRedraw(MPieceRec **) {}
static void noOutputDefaults(MrkPatDoc **, MrkOutputSettingsRec **) {}

MrkShellHooks gMrkShellHooks = {noFitScale,     noScrollRange,   noMarkerWindow,
                                noPaletteImage, noPaletteRedraw, noOutputDefaults};
