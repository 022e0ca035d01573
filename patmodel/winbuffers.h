/*
 * winbuffers.h: the offscreen layers of a pattern window.
 *
 * PROVISIONAL. The layer record and making the layers come with the scrolling and layers
 * module; no window has layers yet, so disposing a non-nil record is reported as an internal
 * error rather than freed as a record whose layout is not known here.
 *
 * Owns disposeWindowBuffers until that module takes it over.
 */
#ifndef VESTAMO_PATMODEL_WINBUFFERS_H
#define VESTAMO_PATMODEL_WINBUFFERS_H

struct WinBuffersRec;

void disposeWindowBuffers(WinBuffersRec *buffers);  /* both layers and the record; nil: nothing */

#endif
