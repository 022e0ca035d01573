/*
 * jsontext.h: text as a JSON string literal, for the one-line reports the command-line
 * imports and checks print.
 *
 * Owns only the quoting (bytes as they are, or program text as UTF-8); what a report holds is
 * its command's.
 */
#ifndef VESTAMO_SERVICES_UTIL_JSONTEXT_H
#define VESTAMO_SERVICES_UTIL_JSONTEXT_H

#include <string>

/* The text in double quotes with quotes and backslashes escaped and every byte outside printable
   ASCII written as \u00XX, so that names from other systems' files (any code page) stay valid
   JSON. */
std::string jsonString(const std::string &text);
/* Program text (a piece name, a message) as a JSON string literal in UTF-8, as a terminal or a
   script reads the run's lines: the characters of the program's set converted, the quoting's
   escapes for ASCII. */
std::string jsonProgramText(const std::string &text);

#endif
