/*
 * clipexchange.h: the conversion of scrap items to and from the system clipboard.
 *
 * The toolbox scrap calls layerCallback whenever an item crosses. Text goes out as UTF-8 with
 * line feeds and comes in as the program's character set with carriage returns, converted in
 * runs of at most 16384 characters. Pictures and the private 'DAVU' items keep their bytes in
 * the process clipboard (the host clipboard holds text only), so they paste back within the
 * program but do not reach other programs. A bitmap becomes a picture of the layout written by
 * makeBitmapPicture.
 *
 * Owns gPrivateClipFormat and gLayerPictFormat.
 */
#ifndef VESTAMO_SHELL_APP_CLIPEXCHANGE_H
#define VESTAMO_SHELL_APP_CLIPEXCHANGE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

extern uint32_t gPrivateClipFormat;   /* "DAVU", registered at the first private put; 0 before */
extern uint32_t gLayerPictFormat;     /* the layer's own picture format; 0 when none */

enum { kClipRun = 16384 };            /* characters converted in one run */

long layerCallback(short code, uint32_t format, void *pDC, Handle hDest, ResType scrapType,
                   const void *pData, long *pSize);
void installClipExchange(void);       /* makes layerCallback the scrap's exchange procedure */

Boolean importClipboardData(uint32_t format, void *pDC, Handle hDest, ResType wanted,
                            long *pSize);
long exportScrapData(long size, ResType scrapType, const void *pData);
long clipDataSize(uint32_t format);
long putPictureAsMetafile(long size, const void *pPicture);
long putPrivateClipData(long size, const void *pData);
long countReturns(const void *pData, long count);

/* Picture of a 24-bit bitmap: a 10-byte size and frame, the 40-byte information header, then
   the rows bottom-up, each padded to a multiple of 4 bytes. */
long bitmapRowSize(short width);
long bitmapPictureSize(short width, short height);
/* aRgb: height rows top-down, 3 bytes per pixel (red, green, blue). Resizes hDest and fills
   it; memFullErr when it cannot. */
OSErr makeBitmapPicture(short width, short height, const uint8_t *aRgb, Handle hDest);

#endif
