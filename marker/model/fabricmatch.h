/*
 * fabricmatch.h: the matching rule of fabric names. A marker or garment entry whose fabric is
 * the wildcard "VariousFabrics" takes pieces of every fabric; any other fabric only pieces of
 * the same name, byte for byte (letter case counts). The rule is one-sided: the first argument
 * is the one that may be the wildcard.
 *
 * Owns isFabricMatch and the wildcard's stored name; the fabrics of garments and markers are
 * the marker files' (marker/files/mrkfabrics.h).
 */
#ifndef VESTAMO_MARKER_MODEL_FABRICMATCH_H
#define VESTAMO_MARKER_MODEL_FABRICMATCH_H

inline constexpr const char *kVariousFabrics = "VariousFabrics";

/* True when a is "VariousFabrics" or a and b are equal zero-terminated strings; nil reads as
   "". */
bool isFabricMatch(const char *a, const char *b);

#endif
