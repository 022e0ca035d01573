/*
 * docpicture.h: the picture of a pattern document: its patterns, placed images and free
 * annotations drawn
 * into a recorded picture at zoom 1, and the picture block of the document file, a big-endian
 * 32-bit length followed by that many bytes of a baseline JPEG (quality 80, fitted into
 * 550 x 550 pixels); length 0 when no picture could be made.
 *
 * A folded pattern (one with a mirror line) is drawn with its other half, through a temporary
 * mirrored copy at the head of the pattern list that is gone again afterwards; the document's
 * zoom, list, ids and id counters are as before on every path.
 *
 * gPatPictureChanged is set after an ordinary save (not an autosave) wrote the picture; the
 * garment's close and writer read it. marker never sets it.
 *
 * Owns writeDocPicture, which the document writer reaches through gWritePatPreviewHook
 * (storage/patfile/patdocfile.h), and these routines.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_DOCPICTURE_H
#define VESTAMO_OUTPUT_IMAGES_DOCPICTURE_H

#include <stdint.h>

#include "platform/toolbox/drawing.h"
#include "platform/toolbox/types.h"

struct PatDoc;
struct PatRec;
struct AnnotRec;

extern uint8_t gPatPictureChanged;
/* 0 in marker: its saves never set gPatPictureChanged. */
extern uint8_t gPatPictureTracked;

/* Writes the picture block of doc into ref: 1, or 0 when a write failed (shown by the file
   layer). */
int writeDocPicture(PatDoc **doc, short ref);
/* The current document drawn as a recorded picture (the caller kills it); nil when it shows no
   pattern and no free annotation, or memory is short. */
PicHandle makePatDocPicture(void);
/* The window rectangle of the visible ones among the first patCount patterns and annotCount
   free annotations of doc; 0 when both counts are below 1. */
int calcPictureBounds(PatDoc **doc, long patCount, long annotCount, Rect *out);
/* One pattern into the current port; style is handed to the outline (1: with its white frame). */
void drawPatPicture(PatRec **pat, int withGrain, int style);
void drawAnnotInPicture(AnnotRec *annot);

#endif
