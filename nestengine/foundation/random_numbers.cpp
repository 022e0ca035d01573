/*
 * random_numbers.cpp: ISAAC with eight state words, and the draws built on it (see
 * random_numbers.h).
 */
#include "nestengine/foundation/random_numbers.h"

#include <math.h>

static IsaacState gState;
static int32_t bSeeded = 0;

IsaacState *rand_state(void) { return &gState; }

/* The reference's mixing of eight words. */
#define ISAAC_MIX(a, b, c, d, e, f, g, h) \
  {                                       \
    a ^= b << 11; d += a; b += c;         \
    b ^= c >> 2;  e += b; c += d;         \
    c ^= d << 8;  f += c; d += e;         \
    d ^= e >> 16; g += d; e += f;         \
    e ^= f << 10; h += e; f += g;         \
    f ^= g >> 4;  a += f; g += h;         \
    g ^= h << 8;  b += g; h += a;         \
    h ^= a >> 9;  c += h; a += b;         \
  }

void isaac_generate(IsaacState *p) {
  uint32_t *m = p->memory;
  uint32_t a = p->a, b = p->b + (++p->c);
  for (int32_t i = 0; i < ISAAC_WORDS; i++) {
    /* Shift sequence a<<13, a>>6, a<<2, a>>16 over the words; the first half is mixed
       against the second half and then the second against the first. */
    switch (i & 3) {
      case 0: a ^= a << 13; break;
      case 1: a ^= a >> 6; break;
      case 2: a ^= a << 2; break;
      default: a ^= a >> 16; break;
    }
    uint32_t x = m[i];
    a += m[(i + ISAAC_WORDS / 2) & (ISAAC_WORDS - 1)];
    uint32_t y = m[(x >> 2) & (ISAAC_WORDS - 1)] + a + b;
    m[i] = y;
    b = m[(y >> 5) & (ISAAC_WORDS - 1)] + x;
    p->results[i] = b;
  }
  p->a = a;
  p->b = b;
}

void isaac_init(IsaacState *p, int32_t seed_flag) {
  uint32_t a, b, c, d, e, f, g, h;
  a = b = c = d = e = f = g = h = 0x9e3779b9u;  /* the golden ratio */
  for (int32_t i = 0; i < 4; i++) ISAAC_MIX(a, b, c, d, e, f, g, h);
  uint32_t *m = p->memory, *r = p->results;
  for (int32_t pass = 0; pass < (seed_flag ? 2 : 1); pass++) {
    const uint32_t *s = pass == 0 ? r : m;  /* first the seed, then the memory itself */
    if (seed_flag) {
      a += s[0]; b += s[1]; c += s[2]; d += s[3];
      e += s[4]; f += s[5]; g += s[6]; h += s[7];
    }
    ISAAC_MIX(a, b, c, d, e, f, g, h);
    m[0] = a; m[1] = b; m[2] = c; m[3] = d;
    m[4] = e; m[5] = f; m[6] = g; m[7] = h;
  }
  p->a = p->b = p->c = 0;
  isaac_generate(p);
  p->count = ISAAC_WORDS;
}

int32_t rand_seed(uint32_t seed) {
  bSeeded = 1;
  gState.a = gState.b = gState.c = 0;
  gState.count = 0;
  for (int32_t i = 0; i < ISAAC_WORDS; i++) gState.results[i] = gState.memory[i] = seed;
  isaac_init(&gState, 1);
  return 0;
}

double rand_unit(void) {
  if (!bSeeded) rand_seed(1);
  if (gState.count == 0) {
    isaac_generate(&gState);
    gState.count = ISAAC_WORDS - 1;
  } else {
    gState.count--;
  }
  return (double)gState.results[gState.count] / 4294967295.0;
}

double rand_uniform_real(double a, double b) { return a + rand_unit() * (b - a); }

int32_t rand_uniform_int(int32_t a, int32_t b) {
  double u = rand_unit();
  /* u = 1 would give b + 1; that one draw yields b, so every result lies in [a, b]. */
  double r = (double)a + floor(u * ((double)b - (double)a + 1.0));
  if (r > (double)b) r = (double)b;
  return (int32_t)r;
}
