// libfuzzer_main.cpp: the libFuzzer entry of one fuzz executable. VESTAMO_FUZZ_ENTRY names the
// folder's entry point (fuzz_<name> of its fuzz/fuzz_<name>.cpp), which the replay test calls too.
#include <cstddef>
#include <cstdint>

int VESTAMO_FUZZ_ENTRY(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  return VESTAMO_FUZZ_ENTRY(data, size);
}
