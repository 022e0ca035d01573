/*
 * fuzz_input.h: the bytes of one fuzz input, taken field by field by the fuzz entry points
 * (the fuzz/ folders beside the code they drive).
 *
 * Every read past the end gives zero, so any input decodes to something and short inputs stay
 * meaningful: the fuzzer grows them one field at a time. Integers are big-endian, as in the
 * files of the tree and as written by hand in a regression file.
 *
 * Header-only; usable from every folder, the nesting engine included.
 */
#ifndef VESTAMO_PLATFORM_BASE_FUZZ_INPUT_H
#define VESTAMO_PLATFORM_BASE_FUZZ_INPUT_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

class FuzzInput {
 public:
  FuzzInput(const uint8_t *data, size_t size) : p_(data), n_(data ? size : 0) {}

  bool empty() const { return i_ >= n_; }
  size_t left() const { return i_ < n_ ? n_ - i_ : 0; }
  const uint8_t *rest() const { return p_ + (i_ < n_ ? i_ : n_); }
  void skip(size_t count) { i_ = count < left() ? i_ + count : n_; }

  uint8_t u8() { return i_ < n_ ? p_[i_++] : 0; }
  uint16_t u16() { return (uint16_t)((u8() << 8) | u8()); }
  int16_t s16() { return (int16_t)u16(); }
  uint32_t u32() { return ((uint32_t)u16() << 16) | u16(); }
  /* A value in 0 .. count - 1 (0 for count 0). */
  uint32_t below(uint32_t count) { return count ? u8() % count : 0; }
  /* A signed 16-bit value in units of 1/scale, except that 0xFFFF gives NaN and 0xFFFE and
     0xFFFD plus and minus infinity: the values that break geometry, close to the bytes any
     mutation writes. */
  double coordinate(double scale = 1.0) {
    int16_t v = s16();
    if (v == -1) return std::numeric_limits<double>::quiet_NaN();
    if (v == -2) return std::numeric_limits<double>::infinity();
    if (v == -3) return -std::numeric_limits<double>::infinity();
    return v / scale;
  }

 private:
  const uint8_t *p_;
  size_t n_;
  size_t i_ = 0;
};

#endif
