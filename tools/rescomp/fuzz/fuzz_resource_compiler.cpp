// fuzz_resource_compiler.cpp: a resource source text compiled to a resource file. A compiled
// file must begin with the file header. Sources naming a device or process file
// are skipped (a 'PICT' png line would read it, and /dev/stdin never ends); the compiler reads
// what the build gives it, so that is no fault of its own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolbox/resfilelayout.h"
#include "tools/rescomp/rescomp.h"

int fuzz_resource_compiler(const uint8_t *data, size_t size) {
  std::string_view text(reinterpret_cast<const char *>(data), data ? size : 0);
  if (text.find("/dev/") != std::string_view::npos || text.find("/proc/") != std::string_view::npos)
    return 0;
  std::vector<uint8_t> out;
  std::string error;
  std::vector<rescomp::Resource> resources;
  if (!rescomp::parseResourceSource(text, "/nonexistent/fuzz.txt", resources, error)) return 0;
  if (!error.empty()) std::abort();  // a parsed source leaves no message
  if (rescomp::buildResourceFile(resources, out, error)) {
    if (out.size() < kResFileHeaderSize || out[0] != 'V' || out[1] != 'R' || out[2] != 'E' ||
        out[3] != 'S')
      std::abort();
  }
  return 0;
}
