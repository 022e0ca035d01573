/*
 * profile.h: the profile file: a small INI file of sections and integer or text keys.
 *
 * The file is read on every call (it is small and read a handful of times at start). Section
 * and key names compare without regard to case, as profile files always have; lines that are
 * not sections or keys are kept as they stand when the file is written again.
 *
 * Writing replaces the whole file: the new text goes to a temporary file in the same folder,
 * which is then renamed over the old one, so a failed or interrupted write leaves the previous
 * file whole. The folder is made (for the user alone) when it is missing.
 *
 * This file owns the file format and its safe writing; where the file lives is the caller's.
 */
#ifndef VESTAMO_WINSVC_PROFILE_H
#define VESTAMO_WINSVC_PROFILE_H

#include <string>

/* The text of key in section into out; false when the file, the section or the key is
   missing. */
bool readProfileString(const char *zSection, const char *zKey, std::string &out,
                       const char *zPath);

/* The decimal value of key in section, or nDefault when the file, the section or the key is
   missing or the value is not a number. */
int readProfileInt(const char *zSection, const char *zKey, int nDefault, const char *zPath);

/* Sets key in section to zValue (one line of text), adding the section and the key when they
   are missing. false, with the file unchanged, when it cannot be written. */
bool writeProfileString(const char *zSection, const char *zKey, const char *zValue,
                        const char *zPath);

/* The same for a decimal value. */
bool writeProfileInt(const char *zSection, const char *zKey, int nValue, const char *zPath);

#endif
