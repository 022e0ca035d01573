/*
 * outfiles.h: the files the SVG export and the image report write beside a document: their
 * names, writing one whole file, and handing it to the desktop's opener.
 *
 * A name is built from document texts (configuration, garment, pattern and size names), so it
 * is cleaned before use: every character other than letters, digits, blank, "-", "_", ".",
 * "+", "(", ")" and those of the upper half (UTF-8 sequences) becomes "-", a leading dot
 * becomes "-", and the name is cut so that its forced extension always fits. The result is a
 * plain file name of the given folder and can name nothing outside it.
 *
 * A file of the same name is replaced without asking (a re-export writes over its own
 * earlier file). The text is written in one go; the opener gets the file only when it was
 * created, written and closed without error.
 *
 * Owns these routines; the opener itself is platform/winsvc/opener.h's.
 */
#ifndef VESTAMO_OUTPUT_SVG_OUTFILES_H
#define VESTAMO_OUTPUT_SVG_OUTFILES_H

#include <stdint.h>

#include <string>

#include "platform/toolbox/types.h"

/* stem (n bytes) cleaned as above, followed by ext (".svg", ".html"), into out. */
void makeOutputFileName(const char *stem, long n, const char *ext, StringPtr out);

/* Writes text as the whole file name in the folder (vol, dirID), replacing a file of that
   name: 1, or 0 when it could not be created, opened, written or closed (the file layer has
   shown the error; a partly written file is removed). */
int writeWholeFile(ConstStringPtr name, short vol, long dirID, const std::string &text);

/* The host path of name in the folder; empty when the folder is unknown. */
std::string outputFilePath(ConstStringPtr name, short vol, long dirID);

/* Hands the written file to the desktop's opener; 1 when it was started (or recorded). */
int openOutputFile(ConstStringPtr name, short vol, long dirID);

#endif
