/*
 * mrkdrag.h: the marker window's drag of placed pieces, the nudge, duplication and the group
 * fill (marker/model/dragpieces.h, piecegroups.h) joined to the marker shell: the placement
 * commands' drag and duplication hooks, and the shell's services those routines call (the
 * undoable deletion, placement and group duplication, the changed mark, the stock question, the
 * last move, the zoom, auto-scroll and redraw of the marker window, the check-on-drop
 * preference).
 *
 * Owns installMarkerDrag.
 */
#ifndef VESTAMO_MARKER_APP_EDIT_MRKDRAG_H
#define VESTAMO_MARKER_APP_EDIT_MRKDRAG_H

void installMarkerDrag(void);

#endif
