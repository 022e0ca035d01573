/*
 * mrkpictures.h: the marker drawn as a row of BMP section pictures for picture-based systems,
 * and the base name the marker's exports are named by.
 *
 * The drawing of the used length of the current marker is rendered at one pixel per marker
 * unit (5 per centimetre), or two with high resolution, scaled by the horizontal and vertical
 * scale settings, and cut into sections of 400 cm (2000 or 4000 pixels) along the marker. Each
 * section is one file, "<name> (<n>)<ext>", numbered from 1: the extension is the chosen
 * name's ".bmp" or ".jpg", else ".bmp"; the content is a BMP file in both cases:
 *
 *   OFFSET  SIZE  DESCRIPTION (little-endian)
 *   0       2     "BM"
 *   2       4     file size: 54 + pixel bytes
 *   6       4     two reserved words, 0
 *   10      4     pixel offset, 54
 *   14      40    information header: 40, width, height, 1 plane, 32 bits a pixel, no
 *                 compression, image size 0, 500 (1000 high resolution) pixels per metre both
 *                 ways, no colour table
 *   54            the pixels: rows bottom-up, blue, green, red and 255 for each pixel
 *
 * The settings are the marker picture page's (prefpages.h): the picture folder with its
 * "save as a file" switch (gPictureUseFile) and name (gPictureName), the first two of its four
 * values as the horizontal and vertical scale in percent, the third colour as the background
 * and the first as the frame. High resolution has no item on the page; gSectionPictureHighRes
 * holds it for the program run.
 *
 * Owns gSectionPictureHighRes and these routines; the drawing of pieces is marker/app/draw's,
 * the rendering of a picture into a bitmap output/images/capture.h's.
 */
#ifndef VESTAMO_MARKER_FILES_MRKPICTURES_H
#define VESTAMO_MARKER_FILES_MRKPICTURES_H

#include <stdint.h>

#include "platform/toolbox/pictures.h"
#include "platform/toolbox/types.h"
#include "storage/files/docfiles.h"

struct MrkDoc;

enum {
  kSectionCm = 400,              /* each section covers this much of the marker */
  kBmpHeaderBytes = 54,
  kSectionFrameColor = 10        /* colour table entry of the frame, the page's factory value */
};

/* Sections are drawn at twice the scale, width and resolution. */
extern uint8_t gSectionPictureHighRes;

/* The marker's file name without a final ".PAT", ".MRK" or ".GAR" (any case), then ".bmp"
   with withExtension: the name every export of the marker starts from. */
void defaultPictureFileName(MrkDoc **marker, StringPtr name, int withExtension);

/* The marker's text output file: its base name (above) and tail, proposed in the save dialog of
   text files under the prompt, then opened by the plot file layer (which keeps nothing of a file
   whose writes failed). 1 with *ref and *vol set, 0 when cancelled or not made. */
int openMarkerOutputFile(MrkDoc **marker, const char *tail, const char *prompt, short *ref,
                         short *vol);

/* File > Database Picture...: the picture page, then, when it was confirmed, the section files
   of the current marker. 1 when all were written. */
long exportSectionPicturesCmd(void);
/* The section files of the marker: 1 when all were written, 0 otherwise (after a beep when no
   bitmap could be made, the file layer's message when a file could not be written). */
int exportMarkerPictureSections(MrkDoc **marker);

/* The drawing of the marker's used length at scale, its width raised to whole sections; nil
   when it cannot be recorded. The view scale and options are back as they were afterwards. */
PicHandle drawMarkerSectionPicture(MrkDoc **marker, double scale, int32_t sectionWidth);

/* 1 when the section pictures are in colour (the picture page's "Colour"), 0 in black and
   white. */
int sectionPictureInColour(void);

/* Turns the pixels of a 32-bit BMP of size bytes (as cropDibToBmp makes it) black or white:
   near-white pixels white, every other pixel black. */
void makeBmpBlackAndWhite(Ptr bmp, int32_t size);

/* The BMP file of the part of a 32-bit DIB (output/images/capture.h) from column x and row y
   (rows as stored, bottom-up), width by height pixels cut to the bitmap, declaring resolution
   pixels per metre: a new pointer block of *size bytes, or nil for another bit count, an empty
   part or short memory. */
Ptr cropDibToBmp(Ptr dib, int32_t *size, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t resolution);

/* Opens the file of section n (a picture file, kind 9) for writing: for section 1 the folder is
   asked for (or is the fixed folder), later sections go beside it. name is the chosen name in
   and out. What is written goes to a temporary file beside the picture, which takes the
   picture's name only once it is whole (finishSectionPictureFile), so that a picture of that
   name stays as it was when the writing fails. 1 with *file open and *vol and *dirID set; 0
   when cancelled or not made (the reason shown). */
int openSectionPictureFile(int32_t n, StringPtr name, TempDocFile *file, short *vol, long *dirID);
/* Closes the section's file and, when written stays 1, puts it in place; the temporary file
   goes either way. 1 when the picture is in place; 0 after a message, or after the write's
   own message when written is 0. */
int finishSectionPictureFile(TempDocFile *file, int written, short vol, long dirID);
/* name + " (" + n + ")" + the extension rule above. */
void sectionPictureName(ConstStringPtr name, int32_t n, StringPtr out);

#endif
