/*
 * outtext.h: how the program's texts reach each kind of output file. Every writer of both
 * programs takes its texts through here.
 *
 * The program's own texts (pattern, piece, size and annotation names, codes, everything typed
 * into a text field or read from a native file) are bytes of the Mac character set, the set
 * the toolbox draws with: ASCII below 0x80. Where the region installs a pair of translation
 * tables (services/util/chartables.h) they are bytes of the file set of that pair instead,
 * which the table turns into the region's system set (outputCharsetOfRegion).
 *
 * Names that come from the file system (document, garment and marker file names, which the
 * file layer keeps as the host gives them) are UTF-8; bytes that do not form UTF-8 are taken
 * as program text, so a name typed into the program and a name read from a folder both read
 * right.
 *
 * What each output gets:
 *   SVG, HTML, XML        UTF-8, declared as kOutputCharset (programTextToUtf8,
 *                         fileNameToUtf8), markup-escaped by the writer
 *   PDF and the screen    program text: the drawing layer maps it to Unicode for the fonts;
 *                         file names are turned into program text first
 *                         (fileNameToProgramText), a character the set lacks as '?'
 *   HP-GL labels, cut     ASCII (deviceText): each character of the upper half through the
 *   file texts            plot resources' map of device replacements (gHighCharMap), the
 *                         letters the stroke font lacks spelled out where a plain letter would
 *                         mislead (German umlauts and sharp s, ligatures; Greek in the Greek
 *                         region)
 *
 * Owns these conversions and reportCharset.
 */
#ifndef VESTAMO_OUTPUT_PLOT_OUTTEXT_H
#define VESTAMO_OUTPUT_PLOT_OUTTEXT_H

#include <stdint.h>

#include <string>

#include "platform/toolbox/types.h"

/* The character set every markup output declares and is written in. */
extern const char *const kOutputCharset;  /* "UTF-8" */

/* The system character set of a region with translation tables: 20 "ISO-8859-7", 24
   "ISO-8859-9", 25, 49 and 72 "windows-1251", any other "ISO-8859-1". */
const char *reportCharset(short regionCode);

/* n bytes of program text as UTF-8. */
std::string programTextToUtf8(const char *text, long n);
std::string programTextToUtf8(ConstStringPtr text);
/* A name from the file system as UTF-8: as it is when it is UTF-8, else as program text. */
std::string fileNameToUtf8(const char *name, long n);
std::string fileNameToUtf8(ConstStringPtr name);
/* UTF-8 as program text; a character the program's set lacks becomes '?'. */
std::string utf8ToProgramText(const std::string &utf8);
/* A name from the file system as program text, for drawn and plotted outputs. */
std::string fileNameToProgramText(const char *name, long n);
/* The same into a Pascal string (cut at 255 bytes). */
void fileNameToProgramText(ConstStringPtr name, StringPtr out);

/* Whether n bytes are UTF-8 (every sequence whole, no overlong forms, no surrogates). */
bool isUtf8(const char *text, long n);

/* n bytes of program text as the ASCII a plotter or cutter takes. Control characters stay as
   they are (the label writers blank them). */
std::string deviceText(const uint8_t *text, long n);

#endif
