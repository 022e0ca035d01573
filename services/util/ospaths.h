/*
 * ospaths.h: between the programs' colon form of folder paths and the host's paths.
 *
 * The programs keep folders in colon form: a root part, then the folder names each closed by
 * ':'. On the original host the root part was a drive prefix such as "C:\"; here it is the
 * leading '/' of an absolute path. So the host folder /home/ann/Shirts is kept as
 * "/home:ann:Shirts:". A relative location begins with ':' and has no root part.
 *
 * Host names that themselves hold ':' cannot be told apart in colon form; the programs refuse
 * such names for their own files (isValidFileName).
 *
 * This file owns the two conversions only.
 */
#ifndef VESTAMO_SERVICES_UTIL_OSPATHS_H
#define VESTAMO_SERVICES_UTIL_OSPATHS_H

/* In place over len characters: every ':' after the root part becomes '/'. */
void macPathToWinPath(long len, unsigned char *chars);
/* In place over len characters: every '/' after the root part becomes ':'. */
void winPathToMacPath(long len, unsigned char *chars);

#endif
