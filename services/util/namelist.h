/*
 * namelist.h: lists of names separated by ", " in a fixed 256-byte buffer, as the import
 * warnings collect the pieces they concern.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SERVICES_UTIL_NAMELIST_H
#define VESTAMO_SERVICES_UTIL_NAMELIST_H

enum { kNameListBytes = 256 };

/* Appends ", " and name to list (a zero-terminated string in a kNameListBytes buffer), unless
   name is nil or empty or already occurs anywhere in the list. A name that would take the list
   past 251 characters is not added: "..." is appended instead, once, and only while the list
   is shorter than 252 characters. The list never grows past 254 characters. */
void appendNameToList(char *list, const char *name);

#endif
