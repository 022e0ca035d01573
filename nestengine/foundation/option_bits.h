/*
 * option_bits.h: the test of one bit of an option mask.
 *
 * The engine's routines choose their passes and step kinds bit by bit from an option mask;
 * every such test goes through option_bit_set so that the bit numbers read the same everywhere.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_OPTION_BITS_H
#define VESTAMO_NESTENGINE_FOUNDATION_OPTION_BITS_H

#include <stdint.h>

/* Nonzero when bit k (0 to 31) of mask is set. */
static inline int32_t option_bit_set(int32_t mask, int32_t k) {
  return (int32_t)(((uint32_t)mask >> (uint32_t)k) & 1u);
}

#endif
