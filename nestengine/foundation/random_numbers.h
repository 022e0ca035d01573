/*
 * random_numbers.h: the engine's one random number generator.
 *
 * ISAAC in its 32-bit form with a state of eight words (RANDSIZL 3), seeded and stepped as the
 * published reference does (initialisation with its seed flag set), so that a seed gives the
 * same sequence on every platform. A batch of eight results is used from the last word down to
 * the first; the ninth draw generates the next batch.
 *
 * Unseeded at load: the first draw seeds with 1. The state lives as long as the library, so
 * requests without a seed continue the sequence of the request before.
 *
 * Owns the generator state.
 */
#ifndef VESTAMO_NESTENGINE_FOUNDATION_RANDOM_NUMBERS_H
#define VESTAMO_NESTENGINE_FOUNDATION_RANDOM_NUMBERS_H

#include <stdint.h>

#define ISAAC_WORDS 8

typedef struct IsaacState {
  uint32_t count;                   /* results left in results */
  uint32_t results[ISAAC_WORDS];    /* the current batch */
  uint32_t memory[ISAAC_WORDS];     /* the internal state */
  uint32_t a, b, c;                 /* accumulators and the step counter */
} IsaacState;

void isaac_init(IsaacState *pState, int32_t seed_flag); /* seed_flag 1: results[] is the seed */
void isaac_generate(IsaacState *pState);                /* eight new results */

int32_t rand_seed(uint32_t seed);                 /* returns 0 */
double rand_unit(void);                           /* 0 <= u <= 1, both ends possible */
double rand_uniform_real(double a, double b);     /* a + u (b - a), one draw */
int32_t rand_uniform_int(int32_t a, int32_t b);   /* a <= result <= b (a <= b), one draw */

/* The generator itself, for tests that replay it. */
IsaacState *rand_state(void);

#endif
