/*
 * controldraw.cpp: drawing of controls in their window's port.
 *
 * Window ports over the frame surface come with the frame renderer; until then there is nothing
 * to draw into and this does nothing.
 */
#include "platform/toolbox/controlsInt.h"

void tbDrawControl(ControlRecord *) {}
