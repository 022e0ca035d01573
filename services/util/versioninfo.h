/*
 * versioninfo.h: what the program's version resource ('vers' 1) tells at run time.
 *
 * Only the region code so far; the version texts of the splash and about box join it with the
 * other string utilities (layerinfo.h for now). Start-up's resource check reads the region code
 * once into gRegionCode, which chooses the character tables (chartables.h).
 *
 * Owns gRegionCode.
 */
#ifndef VESTAMO_SERVICES_UTIL_VERSIONINFO_H
#define VESTAMO_SERVICES_UTIL_VERSIONINFO_H

extern short gRegionCode;  /* region code of the program's version resource; 0 when absent */

short getVersRegionCode(void);  /* region code of 'vers' 1; 0 when it is missing */

#endif
