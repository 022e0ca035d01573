/*
 * docpicture.h: the preview picture block of a pattern document file: a 32-bit length, then
 * that many bytes of a JPEG picture of the document's drawing.
 *
 * PROVISIONAL. Capturing the drawing of a document as a picture comes with the picture
 * capture of the output subsystem; until then no picture can be made, and the block is
 * written as it is when that fails: length 0. Readers skip the block by its length.
 *
 * Owns writePatPreview, which the document writer reaches through gWritePatPreviewHook
 * (storage/patfile/patdocfile.h), installed by the program at start-up.
 */
#ifndef VESTAMO_OUTPUT_IMAGES_DOCPICTURE_H
#define VESTAMO_OUTPUT_IMAGES_DOCPICTURE_H

struct PatDoc;

/* Writes the preview block of doc into ref: 1, or 0 when the write failed (shown by the file
   layer). */
int writePatPreview(PatDoc **doc, short ref);

#endif
