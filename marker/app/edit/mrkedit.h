/*
 * mrkedit.h: installs the marker's list upkeep, selection, redraw requests and undo record
 * where the marker model and the menus reach them: the model's hooks for placed pieces, the
 * overlap check and editing (placedhooks.h, overlapcheck.h, markerhooks.h) and the Edit menu's
 * commands Undo, Select All and the selection of the length-marker lines (through the menus'
 * command routine, which passes every other command on to what was installed before).
 *
 * Owns installMarkerEdit.
 */
#ifndef VESTAMO_MARKER_APP_EDIT_MRKEDIT_H
#define VESTAMO_MARKER_APP_EDIT_MRKEDIT_H

void installMarkerEdit(void);

#endif
