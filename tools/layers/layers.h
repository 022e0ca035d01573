/*
 * layers.h: the layering check of the tree.
 *
 * The tree's layer table (layers.txt at the root; its format is described at its top) says which
 * folders may use which. checkTree reads the table, every #include "..." of the tree's sources
 * and headers, and the link list of every target (the file the build writes, see the top
 * CMakeLists.txt), and reports each use that goes up or sideways outside the table, each folder
 * without a layer, each private header (...Int.h) used outside its folder, and each cycle of
 * links, naming the file and line where it stands.
 *
 * A folder is a directory with a CMakeLists.txt; a file belongs to the nearest such directory
 * above it. Directories named build or starting with a dot, and fixtures/ inside a tests/ folder,
 * are not part of the tree.
 */
#ifndef VESTAMO_TOOLS_LAYERS_LAYERS_H
#define VESTAMO_TOOLS_LAYERS_LAYERS_H

#include <string>
#include <vector>

namespace layers {

struct Finding {
  std::string file;     /* relative to the tree's root */
  int line;             /* from 1 */
  std::string message;
};

/* All findings for the tree at root with the given table. linksPath names the link lists
   written by the build ("" to check includes only): one target per line, as
   <target> TAB <folder> TAB <linked item>;<linked item>;... Findings come sorted by file and
   line. */
std::vector<Finding> checkTree(const std::string &root, const std::string &tablePath,
                               const std::string &linksPath);

/* "file:line: message" */
std::string format(const Finding &finding);

}  // namespace layers

#endif
