/*
 * common_strips.h: the common strips of a request closed under transitivity.
 *
 * A common strip ties stencils together along a line: their strip points must come to lie on
 * one horizontal line (the strip fixes y) or one vertical line (it fixes x), within the strip's
 * width. Each stencil keeps one record (StencilStrip, stencil.h) per strip it takes part in,
 * and each partner of a record has a matching record that lists the stencil back.
 *
 * The closure adds the strips that follow from the given ones, so that the placement sees every
 * pair it has to keep aligned:
 *   - two strips through one stencil S, to B and to C, put B and C on a common strip, as wide as
 *     the two together (the shared directions only);
 *   - the horizontal strips of a left piece L and of its right partner R put L's partners on a
 *     strip with R's partners, and each side's partners with the other side's piece, at the
 *     height of the pieces' centres.
 * Each rule runs until a pass adds nothing. A pair that already has a strip at most as wide as
 * the new one gets no further record.
 *
 * Owns nothing beyond the records it adds to the stencils' strip lists; the release of the
 * records is the stencil table's (stencil_table.h).
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_COMMON_STRIPS_H
#define VESTAMO_NESTENGINE_FOUNDATION_COMMON_STRIPS_H

#include <stdint.h>

#include "nestengine/foundation/stencil.h"

/* Strip widths compare with this slack, so that sums of equal widths cover each other */
#define STRIP_WIDTH_SLACK 1e-9

/* Adds the implied strips to every stencil. Returns 0, or 99 when memory is short (the records
   added until then stay, each with its matching record). */
int32_t close_common_strips(void);

/* Records on stencils first and second that list each other, copied from the two templates
   (point, widths, directions, mirror, middle; partners and offsets are set here). Returns 0, or
   99 when memory is short (then neither record is added). */
int32_t strip_add_pair(int32_t first, const StencilStrip *pFirst, int32_t second,
                       const StencilStrip *pSecond);

/* Partner i's matching record of pRecord (null when the record names no valid one). */
StencilStrip *strip_partner_record(const StencilStrip *pRecord, int32_t i);

#endif
