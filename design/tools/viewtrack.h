/*
 * viewtrack.h: the tracking of the view tools: the rubber-band rectangle a zoom is dragged
 * with, and the hand pan that drags the view.
 *
 * PROVISIONAL. They belong to the rubber-band tools, which are not built yet; until then:
 *   - trackZoomRect follows the mouse from the press until its release, showing the rectangle
 *     as a grey frame drawn in xor, and gives the rectangle in the port's coordinates (origin
 *     set from the scroll bars); 1 when it has width and height;
 *   - trackHandPan scrolls the view by the mouse movement once it exceeds 5 pixels, redraws
 *     the window after each step and stores the view in lastView (unitView at zoom 1).
 * Neither shows the tools' cursors or feedback texts. installViewTracking installs both as the
 * views' tracking hooks (shell/views/zoom.h).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_TOOLS_VIEWTRACK_H
#define VESTAMO_DESIGN_TOOLS_VIEWTRACK_H

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

int trackZoomRect(DPoint start, Rect *out);
void trackHandPan(DPoint start);
void installViewTracking(void);

#endif
