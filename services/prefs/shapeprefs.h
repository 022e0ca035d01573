/*
 * shapeprefs.h: preference settings of the shapes the kernel draws on outlines.
 *
 * The globals hold the program's defaults, which is what a first start without a preferences
 * file gives; the preferences file keeps gNotchLength, gDefaultSeamWidth and gNotchStyle.
 *
 * Owns these globals.
 */
#ifndef VESTAMO_SERVICES_PREFS_SHAPEPREFS_H
#define VESTAMO_SERVICES_PREFS_SHAPEPREFS_H

/* The notch-length preference: a new notch's direction point lies this many centimetres (pick
   radii) from its vertex; initially 1.0 (five model units). */
extern double gNotchLength;
/* Flips are tracked: flipping a pattern toggles its flipped bit and, across the grain, composes
   a half turn into its rotation. Off by default; some commands clear it around their own flips. */
extern unsigned char gTrackFlips;

/* Seam width a new split line gets, in centimetres; 0: none. */
extern double gSplitSeamDefault;

/* The default seam width, in centimetres, that the edge seam width dialog offers for edges
   without a width; 1.0. */
extern double gDefaultSeamWidth;
/* The notch-style preference: seam corner notch kinds 1 and 2 are stored as 3 and 4; off. */
extern unsigned char gNotchStyle;

#endif
