/*
 * sources.h: the check of a marker's source files against the dates stored with its garments.
 * A marker is made from garment files, and a garment's articles name pattern files; when one of
 * them changed after the garment was added (or read back on an update), the marker still holds
 * the old pieces. The check runs when a marker read from its file is first shown (its
 * check-pending option bit, set by the reader) and warns once, in alert 502: entry 49 of list
 * 1001 when a file is newer, 50 when a garment has no stored date, 51 when a file cannot be
 * found, each with the marker's name as the second text.
 *
 * Nothing is checked while the general setting gGeneralFlagB is 0 or alerts are silenced
 * (gQuietAlerts, set while the nesting driver works unattended).
 *
 * Owns these routines.
 */
#ifndef VESTAMO_MARKER_TRANSFER_SOURCES_H
#define VESTAMO_MARKER_TRANSFER_SOURCES_H

struct MrkDoc;

enum {
  kMsgSourceChanged = 49,      /* list 1001: a source file is newer than the marker's copy */
  kMsgSourceUndated = 50,      /* a garment of the marker has no stored date */
  kMsgSourceMissing = 51       /* a source file cannot be found */
};

/* Clears the check-pending bit and warns when a source file changed, is undated or missing. */
void warnSourcesChanged(MrkDoc **doc);

/* Over the garments not set aside, in order: 1 when a garment file, or a pattern file of one of
   its articles for the marker's fabric with a quantity, is newer than the garment's stored date;
   else 0, with *noDate set when the check stopped at an undated garment or *missing at a file
   that cannot be found. */
int sourcesChanged(MrkDoc **doc, int *noDate, int *missing);

#endif
