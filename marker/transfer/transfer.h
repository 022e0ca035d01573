/*
 * transfer.h: the start-up of the marker's transfer commands: Marker > Update, Merge and
 * Append and File > Recover join the menu commands, and the shell's source check on showing a
 * marker is the real one.
 */
#ifndef VESTAMO_MARKER_TRANSFER_TRANSFER_H
#define VESTAMO_MARKER_TRANSFER_TRANSFER_H

void installMarkerTransfer(void);

#endif
