// The engine's ISAAC generator: checked against an independent transcription of the published
// reference for any state size (itself checked against the reference's published test vector),
// the batch order of the draws, and the ranges of the derived draws.
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "nestengine/foundation/random_numbers.h"

namespace {

// The reference generator for 2^L state words, written from its published description with
// byte-offset indexing as the reference does, independently of the engine's routine.
template <int L>
struct ReferenceIsaac {
  static constexpr int N = 1 << L;
  uint32_t rsl[N] = {}, mem[N] = {}, aa = 0, bb = 0, cc = 0;
  int cnt = 0;

  static uint32_t ind(const uint32_t *m, uint32_t x) {
    return *(const uint32_t *)((const unsigned char *)m + (x & ((N - 1) << 2)));
  }
  void step() {
    uint32_t a = aa, b = bb + (++cc);
    uint32_t *m = mem, *mend = mem + N / 2, *m2 = mend, x, y;
    auto rng = [&](uint32_t mix, uint32_t *&mm, uint32_t *&mmm, uint32_t *&r) {
      x = *mm;
      a = (a ^ mix) + *(mmm++);
      *(mm++) = y = ind(mem, x) + a + b;
      *(r++) = b = ind(mem, y >> L) + x;
    };
    uint32_t *r = rsl;
    for (; m < mend;) {
      rng(a << 13, m, m2, r);
      rng(a >> 6, m, m2, r);
      rng(a << 2, m, m2, r);
      rng(a >> 16, m, m2, r);
    }
    for (m2 = mem; m2 < mend;) {
      rng(a << 13, m, m2, r);
      rng(a >> 6, m, m2, r);
      rng(a << 2, m, m2, r);
      rng(a >> 16, m, m2, r);
    }
    bb = b;
    aa = a;
  }
  static void mix(uint32_t &a, uint32_t &b, uint32_t &c, uint32_t &d, uint32_t &e, uint32_t &f,
                  uint32_t &g, uint32_t &h) {
    a ^= b << 11; d += a; b += c;
    b ^= c >> 2;  e += b; c += d;
    c ^= d << 8;  f += c; d += e;
    d ^= e >> 16; g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= g >> 4;  a += f; g += h;
    g ^= h << 8;  b += g; h += a;
    h ^= a >> 9;  c += h; a += b;
  }
  void init() {
    uint32_t a, b, c, d, e, f, g, h;
    a = b = c = d = e = f = g = h = 0x9e3779b9u;
    aa = bb = cc = 0;
    for (int i = 0; i < 4; i++) mix(a, b, c, d, e, f, g, h);
    for (const uint32_t *src : {rsl, mem}) {
      for (int i = 0; i < N; i += 8) {
        a += src[i]; b += src[i + 1]; c += src[i + 2]; d += src[i + 3];
        e += src[i + 4]; f += src[i + 5]; g += src[i + 6]; h += src[i + 7];
        mix(a, b, c, d, e, f, g, h);
        mem[i] = a; mem[i + 1] = b; mem[i + 2] = c; mem[i + 3] = d;
        mem[i + 4] = e; mem[i + 5] = f; mem[i + 6] = g; mem[i + 7] = h;
      }
    }
    step();
    cnt = N;
  }
  uint32_t next() {
    if (cnt-- == 0) {
      step();
      cnt = N - 1;
    }
    return rsl[cnt];
  }
};

TEST(RandomNumbers, ReferenceTranscriptionMatchesThePublishedTestVector) {
  // The reference's own test: 256 words, zero seed, initialised with the seed flag; the first
  // printed batch is the one after the initialisation's step.
  ReferenceIsaac<8> ref;
  ref.init();
  ref.step();
  EXPECT_EQ(ref.rsl[0], 0xf650e4c8u);
  EXPECT_EQ(ref.rsl[1], 0xe448e96du);
  EXPECT_EQ(ref.rsl[2], 0x98db2fb4u);
  EXPECT_EQ(ref.rsl[3], 0xf5fad54fu);
}

TEST(RandomNumbers, EngineSequenceForSeedOneMatchesTheReference) {
  ReferenceIsaac<3> ref;
  for (uint32_t &w : ref.rsl) w = 1;
  for (uint32_t &w : ref.mem) w = 1;
  ref.init();
  // The first draw of an unseeded engine seeds with 1; a later rand_seed(1) restarts the same
  // sequence.
  rand_seed(1);
  for (int i = 0; i < 40; i++) {
    uint32_t expected = ref.next();
    EXPECT_EQ(rand_unit(), (double)expected / 4294967295.0) << i;
  }
}

TEST(RandomNumbers, BatchIsUsedFromTheLastWordAndTheNinthDrawGeneratesAnew) {
  rand_seed(12345);
  IsaacState *p = rand_state();
  uint32_t aBatch[ISAAC_WORDS];
  for (int i = 0; i < ISAAC_WORDS; i++) aBatch[i] = p->results[i];
  uint32_t c0 = p->c;
  for (int i = 0; i < ISAAC_WORDS; i++)
    EXPECT_EQ(rand_unit(), aBatch[ISAAC_WORDS - 1 - i] / 4294967295.0) << i;
  EXPECT_EQ(p->c, c0);  // eight draws, no new step yet
  double u9 = rand_unit();
  EXPECT_EQ(p->c, c0 + 1);
  EXPECT_EQ(u9, p->results[ISAAC_WORDS - 1] / 4294967295.0);
}

TEST(RandomNumbers, DerivedDrawsStayInTheirRanges) {
  rand_seed(7);
  std::vector<int> aSeen(4, 0);
  for (int i = 0; i < 2000; i++) {
    int32_t k = rand_uniform_int(-1, 2);
    ASSERT_GE(k, -1);
    ASSERT_LE(k, 2);
    aSeen[k + 1]++;
    double r = rand_uniform_real(5.0, 6.0);
    ASSERT_GE(r, 5.0);
    ASSERT_LE(r, 6.0);
  }
  for (int n : aSeen) EXPECT_GT(n, 400);  // roughly uniform: 500 expected per value
  EXPECT_EQ(rand_uniform_int(3, 3), 3);
}

}  // namespace
