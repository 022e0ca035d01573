/*
 * constraint_data.h: the request's global constraint data (remnant sheets, surface holes,
 * quality zones and the like), the dynamic parameter tuning entries and the buffers of the
 * constraint geometry.
 *
 * PROVISIONAL: request validation does not read constraints yet, so none of these lists is
 * ever filled; the reset and release routines are in place so that the stencil table's life
 * cycle calls them at the right moments.
 *
 * Owns the lists and their counts.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_CONSTRAINT_DATA_H
#define VESTAMO_NESTENGINE_FOUNDATION_CONSTRAINT_DATA_H

#include <stdint.h>

extern int32_t grain_partner_mode;  /* the GRAIN_LINE constraint's third value; 2 after reset */

int32_t reset_request_constraint_data(void); /* counts, flags and pointers 0; returns 0 */
int32_t free_request_constraint_lists(void); /* frees the lists, counts 0; returns 0 */
int32_t dyn_para_tune_free(void);            /* returns 0 */
int32_t free_constraint_buffers(void);       /* returns 0 */

#endif
