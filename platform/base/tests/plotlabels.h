/*
 * plotlabels.h: for tests that read an HP-GL plot back as a plotter does: the texts of its
 * labels (LB up to the end-of-text character), and whether one of them holds a text.
 */
#ifndef VESTAMO_PLATFORM_BASE_TESTS_PLOTLABELS_H
#define VESTAMO_PLATFORM_BASE_TESTS_PLOTLABELS_H

#include <string>
#include <vector>

namespace testplot {

inline std::vector<std::string> labels(const std::string &plt) {
  std::vector<std::string> out;
  for (size_t at = plt.find("LB"); at != std::string::npos; at = plt.find("LB", at + 2))
    out.push_back(plt.substr(at + 2, plt.find('\x03', at) - at - 2));
  return out;
}

inline bool anyHolds(const std::vector<std::string> &labels, const std::string &want) {
  for (const std::string &l : labels)
    if (l.find(want) != std::string::npos) return true;
  return false;
}

}  // namespace testplot

#endif
