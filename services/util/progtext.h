/*
 * progtext.h: the program's own texts and the host's UTF-8, both ways.
 *
 * The program's texts are bytes of the Mac character set (the toolbox's), or, in a region
 * with translation tables (chartables.h), of the tables' file set. Names from the file system
 * are UTF-8; bytes of a name that do not form UTF-8 are taken as program text. Every place
 * where a file name becomes text the program shows (window titles, outputs) or where a typed
 * name becomes a file name converts here; output/plot/outtext.h says what each output gets.
 *
 * Owns these conversions and reportCharset.
 */
#ifndef VESTAMO_SERVICES_UTIL_PROGTEXT_H
#define VESTAMO_SERVICES_UTIL_PROGTEXT_H

#include <string>

#include "platform/toolbox/types.h"

/* The system character set of a region with translation tables: 20 "ISO-8859-7", 24
   "ISO-8859-9", 25, 49 and 72 "windows-1251", any other "ISO-8859-1". */
const char *reportCharset(short regionCode);

/* n bytes of program text as UTF-8. */
std::string programTextToUtf8(const char *text, long n);
/* A name from the file system as UTF-8: as it is when it is UTF-8, else as program text. */
std::string fileNameToUtf8(const char *name, long n);
std::string fileNameToUtf8(ConstStringPtr name);
/* UTF-8 as program text; a character the program's set lacks becomes '?'. */
std::string utf8ToProgramText(const std::string &utf8);
/* A name from the file system as program text, for drawn and plotted outputs. */
std::string fileNameToProgramText(const char *name, long n);
/* The same into a Pascal string (cut at 255 bytes). */
void fileNameToProgramText(ConstStringPtr name, StringPtr out);

/* A file name as a window title shows it: UTF-8 as program text, other bytes through the
   region's tables from the host's set as they always were. out may be name. */
void fileNameToTitle(ConstStringPtr name, StringPtr out);

/* Text of another file format in its character set (an iconv name: "CP1252", "UTF-8") as
   program text; a character the program's set lacks becomes '?', bytes the charset does not
   have too. An unknown charset is read as CP1252. */
std::string charsetToProgramText(const std::string &bytes, const char *charset);
/* The same text as UTF-8 (a byte the charset does not have becomes '?'). */
std::string charsetToUtf8(const std::string &bytes, const char *charset);

/* Program text in another file format's character set (an iconv name); a character that set
   lacks becomes '?'. An unknown charset gives CP1252. */
std::string programTextToCharset(const std::string &text, const char *charset);

/* Whether n bytes are UTF-8 (every sequence whole, no overlong forms, no surrogates). */
bool isUtf8(const char *text, long n);

#endif
