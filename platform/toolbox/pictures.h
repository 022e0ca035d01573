/*
 * pictures.h: pictures: recorded drawing that plays back scaled, held in a handle whose bytes are
 * the picture's serialised form (so a picture can be a resource or part of a file as it is).
 *
 * Between OpenPicture and ClosePicture the pen of the current port is hidden and every drawing
 * call (lines, shapes, polygons, regions, text, copy-bits into the port) is recorded with the pen,
 * colour and text state it used. DrawPicture plays the recording back mapped from the picture's
 * frame onto a rectangle, pen sizes and text scaled alike. The bytes are read as hostile input:
 * a damaged picture draws what comes before the damage and nothing else.
 *
 * The byte layout is documented at the top of pictures.cpp. Read the frame with
 * QDGetPictureBounds: the head is stored big-endian.
 */
#ifndef VESTAMO_TOOLBOX_PICTURES_H
#define VESTAMO_TOOLBOX_PICTURES_H

#include "platform/toolbox/drawing.h"

#ifdef __cplusplus
extern "C" {
#endif

struct Picture {
  unsigned char aHead[10];   /* size word and frame, big-endian; then the recorded drawing */
};

PicHandle OpenPicture(const Rect *picFrame);   /* nil when the frame is empty, a picture is
                                                  already open, or memory is short */
void ClosePicture(void);
void DrawPicture(PicHandle pic, const Rect *dstRect);
void KillPicture(PicHandle pic);                /* nil is allowed */
Rect *QDGetPictureBounds(PicHandle pic, Rect *outRect);  /* empty for a damaged picture */

#ifdef __cplusplus
}
#endif

#endif
