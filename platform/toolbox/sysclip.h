/*
 * sysclip.h: the system clipboard by format, as the scrap's exchange procedure sees it.
 *
 * Text formats (plain, OEM and display text) are the host's clipboard text through the display
 * backend: UTF-8, handed over and read as given. Every other format (bitmaps, metafiles, the
 * locale, registered private formats) has no place on the host clipboard and stays in this
 * process, so it pastes back within the program but not in other programs.
 *
 * The scrap calls one exchange procedure, installed by the program, whenever items cross: with
 * code 1 (export) after a put, code 0 (import) when the host's text changed, codes 3 and 4 when
 * the program moves to the background and back.
 *
 * This file owns the process-local formats and the installed exchange procedure.
 */
#ifndef VESTAMO_TOOLBOX_SYSCLIP_H
#define VESTAMO_TOOLBOX_SYSCLIP_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kClipText = 1,
  kClipBitmap = 2,
  kClipMetafilePict = 3,
  kClipOemText = 7,
  kClipDib = 8,
  kClipEnhMetafile = 14,
  kClipLocale = 16,
  kClipDspText = 0x81
};

enum {
  kScrapImport = 0,
  kScrapExport = 1,
  kScrapSize = 2,
  kScrapBackground = 3,
  kScrapForeground = 4
};

/* (code, format, device context, destination, scrap type, data, size in and out) */
typedef long (*ScrapExchangeProc)(short code, uint32_t format, void *pDC, Handle hDest,
                                  ResType scrapType, const void *pData, long *pSize);

void tbSetScrapExchange(ScrapExchangeProc proc);   /* nil: text crosses with line ends only */
ScrapExchangeProc tbScrapExchange(void);

uint32_t tbRegisterClipFormat(const char *pName);  /* the same number for the same name */
void tbEmptyClipboard(void);                       /* forgets the process-local formats */
Boolean tbPutClipData(uint32_t format, const void *pData, long n);
/* The bytes of a format: the full length (at most nCap copied when pBuf is given), or -1 when
   the clipboard holds none. */
long tbGetClipData(uint32_t format, void *pBuf, long nCap);
/* True, once, when the host's text is other than what this process last handed over or saw. */
Boolean tbHostTextIsNew(void);

#ifdef __cplusplus
}
#endif

#endif
