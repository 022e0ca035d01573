// libquarlex2.so as the host loads it: exactly the textile_nesting_ exports are visible, and a
// request made through them reports its errors through the host's callback.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nestengine/placement/nesting_api.h"
#include "nestengine/placement/tests/validation_fixtures.h"

namespace {

// The defined global and weak symbols of the library's dynamic symbol table, read from the
// file itself, so the test sees what any host would see.
std::vector<std::string> defined_dynamic_symbols(const char *zPath) {
  std::vector<std::string> aNames;
  FILE *pFile = fopen(zPath, "rb");
  if (!pFile) return aNames;
  std::vector<unsigned char> aBytes;
  unsigned char aChunk[65536];
  size_t n;
  while ((n = fread(aChunk, 1, sizeof aChunk, pFile)) > 0) aBytes.insert(aBytes.end(), aChunk, aChunk + n);
  fclose(pFile);
  if (aBytes.size() < sizeof(Elf64_Ehdr)) return aNames;
  const Elf64_Ehdr *pHeader = (const Elf64_Ehdr *)aBytes.data();
  if (memcmp(pHeader->e_ident, ELFMAG, SELFMAG) != 0 || pHeader->e_ident[EI_CLASS] != ELFCLASS64)
    return aNames;
  const Elf64_Shdr *aSections = (const Elf64_Shdr *)(aBytes.data() + pHeader->e_shoff);
  for (int i = 0; i < pHeader->e_shnum; i++) {
    if (aSections[i].sh_type != SHT_DYNSYM) continue;
    const Elf64_Sym *aSyms = (const Elf64_Sym *)(aBytes.data() + aSections[i].sh_offset);
    const char *zStrings = (const char *)(aBytes.data() + aSections[aSections[i].sh_link].sh_offset);
    size_t nSyms = aSections[i].sh_size / sizeof(Elf64_Sym);
    for (size_t k = 1; k < nSyms; k++) {
      int bind = ELF64_ST_BIND(aSyms[k].st_info);
      if (aSyms[k].st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
      if (ELF64_ST_VISIBILITY(aSyms[k].st_other) != STV_DEFAULT) continue;
      aNames.push_back(zStrings + aSyms[k].st_name);
    }
  }
  std::sort(aNames.begin(), aNames.end());
  return aNames;
}

TEST(Quarlex2Library, ExportsExactlyTheEngineInterface) {
  std::vector<std::string> aExpected = {
      "textile_nesting_api",
      "textile_nesting_api_set_mode",
      "textile_nesting_enable_compaction",
      "textile_nesting_enable_vertex_number_adaption",
      "textile_nesting_generate_error_message_from_error_details",
      "textile_nesting_master",
      "textile_nesting_set_dump_folder",
      "textile_nesting_set_surface_length",
      "textile_nesting_set_template_supplier",
  };
  EXPECT_EQ(defined_dynamic_symbols(QUARLEX2_PATH), aExpected);

  void *pLib = dlopen(QUARLEX2_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(pLib, nullptr) << dlerror();
  for (const std::string &zName : aExpected) EXPECT_NE(dlsym(pLib, zName.c_str()), nullptr) << zName;
  EXPECT_EQ(dlsym(pLib, "reset_engine_globals"), nullptr);  // internal routines stay hidden
  EXPECT_EQ(dlsym(pLib, "stencil_table"), nullptr);
  dlclose(pLib);
}

// What the host's ERROR_MESSAGE callback saw, formatted through the library's own export.
struct SeenErrors {
  std::vector<int32_t> aCodes;
  std::vector<std::string> aTexts;
};
SeenErrors gSeen;
decltype(&textile_nesting_generate_error_message_from_error_details) gFormat = nullptr;

int32_t remember_error(NestErrorDetails *pDetails) {
  char zText[NEST_ERROR_TEXT_SIZE];
  gFormat(pDetails, 0, zText);
  gSeen.aCodes.push_back(pDetails->code);
  gSeen.aTexts.push_back(zText);
  return 0;
}

TEST(Quarlex2Library, RequestWithoutPolygonsReportsErrorTwenty) {
  void *pLib = dlopen(QUARLEX2_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(pLib, nullptr) << dlerror();
  auto api = (decltype(&textile_nesting_api))dlsym(pLib, "textile_nesting_api");
  gFormat = (decltype(gFormat))dlsym(pLib, "textile_nesting_generate_error_message_from_error_details");
  ASSERT_TRUE(api && gFormat);
  gSeen = SeenErrors();
  double rLength = -7.0;
  int32_t rc = api(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 150.0, 0, 0.0, 0.0,
                   0.0, 0.0, 0, 0, nullptr, nullptr, 0, 0, 0, 2, 100000.0, 0.0, nullptr, nullptr,
                   remember_error, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                   &rLength, nullptr, nullptr, 0);
  EXPECT_EQ(rc, 1);
  ASSERT_EQ(gSeen.aCodes.size(), 1u);
  EXPECT_EQ(gSeen.aCodes[0], 20);
  EXPECT_EQ(gSeen.aTexts[0],
            "The number '0' of polygons is smaller than or equal to 0. This is not allowed.");
  EXPECT_EQ(rLength, -7.0);  // outputs untouched
  // The library stays loaded: its error list lives as long as the library, by design.
}

std::vector<valfix::Finding> gFindings;

int32_t remember_finding(NestErrorDetails *pDetails) {
  gFindings.push_back(valfix::finding_of(pDetails));
  return 0;
}

// A request with one constraint of every type read, validated through the loaded library,
// reports what the static build reports.
TEST(Quarlex2Library, EveryConstraintTypeGivesTheStaticBuildsFindings) {
  void *pLib = dlopen(QUARLEX2_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(pLib, nullptr) << dlerror();
  auto api = (decltype(&textile_nesting_api))dlsym(pLib, "textile_nesting_api");
  auto set_mode = (decltype(&textile_nesting_api_set_mode))dlsym(pLib, "textile_nesting_api_set_mode");
  ASSERT_TRUE(api && set_mode);
  valfix::Request r;
  valfix::build_every_constraint_request(r);
  std::vector<std::string> before = r.snapshot();
  set_mode(0);
  gFindings.clear();
  EXPECT_EQ(r.run(api, remember_finding), 0);
  set_mode(1);
  EXPECT_EQ(gFindings, valfix::every_constraint_findings());
  EXPECT_EQ(r.snapshot(), before);
  EXPECT_EQ(r.aPlaced, std::vector<int32_t>(r.aShapes.size(), -1));
}

}  // namespace
