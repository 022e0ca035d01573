/*
 * pstrings.h: length-prefixed strings and four-character codes of the toolbox layer.
 *
 * A length-prefixed string is a length byte followed by at most 255 characters, kept in a
 * 256-byte Str255 buffer. The programs hand such strings to every manager; the host system wants
 * zero-terminated ones. The conversions here never write past 256 bytes: a longer C string is
 * truncated at 255 characters, which is the most a Str255 can hold.
 *
 * Four-character codes (file types, creators, resource types) are shown and typed as four
 * characters of text; the conversions here are the one place that packs and unpacks them.
 *
 * This file owns the conversions only; string utilities of the programs (append, compare without
 * case, number text) belong to the shell.
 */
#ifndef VESTAMO_TOOLBOX_PSTRINGS_H
#define VESTAMO_TOOLBOX_PSTRINGS_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kPStrMaxLength = 255 };  /* characters a Str255 can hold behind its length byte */

/* Conversions between C strings and length-prefixed strings */
void CopyCStringToPascal(const char *src, StringPtr dst);   /* dst: 256 bytes; truncates at 255;
                                                               nil src gives the empty string;
                                                               src and dst may overlap */
void CopyPascalStringToC(ConstStringPtr src, char *dst);    /* dst: length + 1 bytes (256 are
                                                               always enough); may overlap */
StringPtr c2pstr(char *s);                                  /* in place; truncates at 255 */
char *p2cstr(StringPtr s);                                  /* in place */

/* Four-character codes */
void OSTypeToText(OSType code, char text[5]);               /* four characters and a zero */
OSType TextToOSType(const char *text);                      /* the first four characters; a
                                                               shorter text is padded with
                                                               spaces, as in 'fs  ' */

#ifdef __cplusplus
}
#endif

#endif
