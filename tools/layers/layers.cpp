/*
 * layers.cpp: the layering check of the tree (see layers.h).
 *
 * The table is read first; then the tree is walked once for its folders and once for the
 * includes of every source and header; then the link lists are checked and searched for cycles.
 */
#include "tools/layers/layers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace layers {

namespace {

// The layer table as readTable fills it; the checks that follow only read it. Stacks and layers
// are numbered from 0 in the order of their lines, so a smaller layer number lies lower in its
// stack.
struct Table {
  /* Per folder: (stack, layer) of every place the table lists it. */
  std::map<std::string, std::vector<std::pair<int, int>>> places;
  // Lets checkTree point at a table line when a listed folder is not in the tree.
  std::map<std::string, int> firstLine;  /* the line that first names the folder */
  std::set<std::pair<std::string, std::string>> orders;  /* headers of first never use second */
  std::map<std::string, std::set<std::string>> testExtras;
};

std::vector<std::string> words(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// A folder may have a place in several stacks, so one shared (stack, layer) pair is enough. A
// folder without a place shares none. readTable calls this while still reading, so only layer
// lines above the order line count.
bool sameLayer(const Table &table, const std::string &a, const std::string &b) {
  auto pa = table.places.find(a), pb = table.places.find(b);
  if (pa == table.places.end() || pb == table.places.end()) return false;
  for (auto x : pa->second)
    for (auto y : pb->second)
      if (x == y) return true;
  return false;
}

void readTable(const std::string &tablePath, const std::string &tableName, Table &table,
               std::vector<Finding> &findings) {
  std::ifstream in(tablePath);
  if (!in) {
    // The table stays empty after this, and checkTree goes on to report each folder of the tree as
    // having no layer.
    findings.push_back({tableName, 1, "the layer table cannot be read"});
    return;
  }
  std::string text;
  int line = 0, stack = -1, layer = -1;
  // Keyed by stack as well as folder: a folder may stand in several stacks, but only once in each.
  std::set<std::pair<int, std::string>> inStack;
  while (std::getline(in, text)) {
    line++;
    // Comments are cut before the line is split, so a line holding only a comment counts as blank.
    // The line number has already been raised, which keeps later findings on their true lines.
    if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    std::vector<std::string> w = words(text);
    if (w.empty()) continue;
    const std::string &key = w[0];
    if (key == "stack" && w.size() == 2) {
      stack++;
      // Back to -1 so that the first layer line of the new stack becomes layer 0. A layer line
      // before any stack line fails the stack >= 0 test and is reported as unreadable.
      layer = -1;
    } else if (key == "layer" && w.size() >= 2 && stack >= 0) {
      layer++;
      for (size_t i = 1; i < w.size(); i++) {
        if (!inStack.insert({stack, w[i]}).second) {
          findings.push_back({tableName, line, w[i] + " is listed twice in one stack"});
          continue;
        }
        table.places[w[i]].push_back({stack, layer});
        // emplace leaves an existing entry alone, so a folder listed again in a later stack keeps
        // its first line.
        table.firstLine.emplace(w[i], line);
      }
    } else if (key == "order" && w.size() == 3) {
      if (!sameLayer(table, w[1], w[2]))
        findings.push_back({tableName, line, "order names " + w[1] + " and " + w[2] +
                                                 ", which do not share a layer above it"});
      // The order is recorded even when the finding above was made, so checkIncludes still applies
      // it.
      table.orders.insert({w[1], w[2]});
    } else if (key == "tests" && w.size() >= 3 && w[1].size() > 1 && w[1].back() == ':') {
      // The colon must be joined to the folder name: in "tests low: apart", w[1] is "low:" and
      // becomes "low", and "apart" is added to what its tests may use.
      std::string folder = w[1].substr(0, w[1].size() - 1);
      for (size_t i = 2; i < w.size(); i++) table.testExtras[folder].insert(w[i]);
    } else {
      findings.push_back({tableName, line, "cannot read this line of the layer table"});
    }
  }
}

/* May a file of folder `from` (of its tests, when test) use folder `to`? */
bool allowed(const Table &table, const std::string &from, const std::string &to, bool test) {
  if (from == to) return true;
  auto pf = table.places.find(from), pt = table.places.find(to);
  if (pf != table.places.end() && pt != table.places.end()) {
    // Layers compare only within one stack. From (0, 2), a folder at (0, 1) or (0, 2) may be used,
    // but not one at (0, 3) or (1, 0). One fitting pair is enough when folders have several
    // places.
    for (auto f : pf->second)
      for (auto t : pt->second)
        if (f.first == t.first && t.second <= f.second) return true;
  }
  if (test) {
    // The extra folders of a tests line count whatever their stack or layer, but only for test
    // code.
    auto extras = table.testExtras.find(from);
    if (extras != table.testExtras.end() && extras->second.count(to)) return true;
  }
  return false;
}

// Looks at every part of the path. "low/tests/fixtures" is skipped, while "low/fixtures" is not,
// because fixtures must stand directly inside tests.
bool skippedDirectory(const fs::path &rel) {
  std::string previous;
  for (const fs::path &part : rel) {
    std::string name = part.string();
    if (name == "build" || (!name.empty() && name[0] == '.' && name != "." && name != ".."))
      return true;
    if (name == "fixtures" && previous == "tests") return true;
    previous = name;
  }
  return false;
}

bool isSourceFile(const fs::path &path) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"};
  return kExtensions.count(path.extension().string()) > 0;
}

struct Tree {
  std::string root;
  std::set<std::string> folders;  /* relative, '/'-separated; never "" */

  /* The folder a relative path belongs to, "" for none. */
  std::string folderOf(const std::string &rel) const {
    // Climbs from the file's own directory, so the nearest folder wins: for "a/b/sub/x.cpp" it
    // tries "a/b/sub", "a/b", then "a". The path must be relative, since the parent of "/" is "/"
    // again and the loop would not end.
    fs::path dir = fs::path(rel).parent_path();
    while (!dir.empty()) {
      if (folders.count(dir.generic_string())) return dir.generic_string();
      dir = dir.parent_path();
    }
    return "";
  }
  /* A file of the folder's tests or benchmarks. */
  static bool isTestOf(const std::string &rel, const std::string &folder) {
    // Needs rel to lie inside folder; the + 1 drops the slash. "low/tests/low_test.cpp" in "low"
    // leaves "tests/low_test.cpp", which counts, but "low/sub/tests/x.cpp" does not.
    std::string rest = rel.substr(folder.size() + 1);
    return rest.rfind("tests/", 0) == 0 || rest.rfind("bench/", 0) == 0;
  }
};

// Works on the text of the paths alone, so "low/../mid/mid.h" under the root becomes "mid/mid.h",
// the form that folderOf and the findings use.
std::string relativeTo(const fs::path &path, const fs::path &root) {
  return fs::path(path).lexically_normal().lexically_relative(root).generic_string();
}

// Scans the text of each file without preprocessing it, so an include in an inactive #if branch is
// checked too. An include yields at most one finding.
void checkIncludes(const Tree &tree, const Table &table, const std::vector<std::string> &files,
                   std::vector<Finding> &findings) {
  const fs::path root(tree.root);
  for (const std::string &rel : files) {
    std::string from = tree.folderOf(rel);
    if (from.empty()) continue;
    bool test = Tree::isTestOf(rel, from);
    bool header = fs::path(rel).extension() == ".h" || fs::path(rel).extension() == ".hpp";
    std::ifstream in(root / rel);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
      line++;
      // Blanks are allowed before and after the '#', so "  #  include" is recognised as well.
      size_t i = text.find_first_not_of(" \t");
      if (i == std::string::npos || text[i] != '#') continue;
      i = text.find_first_not_of(" \t", i + 1);
      if (i == std::string::npos || text.compare(i, 7, "include") != 0) continue;
      size_t open = text.find('"', i + 7);
      size_t close = open == std::string::npos ? open : text.find('"', open + 1);
      if (close == std::string::npos) continue;  /* <system> headers are not ours */
      std::string name = text.substr(open + 1, close - open - 1);
      // The including file's own directory is tried before the root, so a neighbour wins over a
      // file of the same name found from the root.
      fs::path besides = root / fs::path(rel).parent_path() / name;
      std::string target;
      if (fs::exists(besides)) target = relativeTo(besides, root);
      else if (fs::exists(root / name)) target = relativeTo(root / name, root);
      else continue;  /* generated or outside the tree */
      std::string to = tree.folderOf(target);
      if (to.empty() || to == from) continue;
      if (!table.places.count(from) || !table.places.count(to)) continue;  /* told per folder */
      std::string file = fs::path(target).filename().string();
      // Tested before the layers, so a private header is reported even where its folder may be
      // used, and for tests too. The size test leaves out a file named just "Int.h".
      if (file.size() > 5 && file.compare(file.size() - 5, 5, "Int.h") == 0) {
        findings.push_back({rel, line, "includes " + target + ", a private header of " + to});
      } else if (!allowed(table, from, to, test)) {
        findings.push_back({rel, line, "includes " + target + ": " + to +
                                           " is not below " + from + " in the layer table"});
      } else if (header && !test && table.orders.count({from, to})) {
        // The layers permit this use; an order line still forbids it to the headers of the first
        // folder, while its sources and tests may include the second.
        findings.push_back({rel, line, "includes " + target + ": the headers of " + from +
                                           " come before " + to + " in the layer table"});
      }
    }
  }
}

// Finds the first line with word as a whole name: "lib_low" does not match inside "lib_low_tests",
// as the next character is '_'. Returns 1 when nothing matches or the file cannot be opened, so a
// finding always has a line.
int lineNaming(const fs::path &file, const std::string &word) {
  std::ifstream in(file);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    line++;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      // The cast is needed because isalnum is undefined for negative char values.
      auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
      bool startOk = at == 0 || !isName(text[at - 1]);
      bool endOk = at + word.size() >= text.size() || !isName(text[at + word.size()]);
      if (startOk && endOk) return line;
    }
  }
  return 1;
}

void checkLinks(const Tree &tree, const Table &table, const std::string &linksPath,
                std::vector<Finding> &findings) {
  std::ifstream in(linksPath);
  if (!in) {
    findings.push_back({linksPath, 1, "the link lists of the build cannot be read"});
    return;
  }
  // The whole file is read before any link is judged, because a target may link one that is listed
  // further down.
  std::map<std::string, std::string> folderOfTarget;
  std::vector<std::pair<std::string, std::vector<std::string>>> lists;
  std::string text;
  while (std::getline(in, text)) {
    size_t tab1 = text.find('\t');
    size_t tab2 = tab1 == std::string::npos ? tab1 : text.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    std::string target = text.substr(0, tab1);
    folderOfTarget[target] = text.substr(tab1 + 1, tab2 - tab1 - 1);
    std::vector<std::string> items;
    std::string item;
    std::istringstream rest(text.substr(tab2 + 1));
    while (std::getline(rest, item, ';')) {
      // CMake can wrap an item this way. "$<LINK_ONLY:lib_low>" has 20 characters, 12 of them
      // prefix, so 20 - 12 - 1 = 7 are kept: "lib_low". Left wrapped, it would match no target and
      // pass for a system library.
      const std::string kLinkOnly = "$<LINK_ONLY:";
      if (item.rfind(kLinkOnly, 0) == 0 && item.back() == '>')
        item = item.substr(kLinkOnly.size(), item.size() - kLinkOnly.size() - 1);
      if (!item.empty()) items.push_back(item);
    }
    lists.push_back({target, items});
  }

  const fs::path root(tree.root);
  std::map<std::string, std::vector<std::string>> edges;
  for (const auto &[target, items] : lists) {
    const std::string &from = folderOfTarget[target];
    // Link lists name targets, not files, so here the suffix of the target's name marks test code.
    bool test = target.size() > 6 && (target.compare(target.size() - 6, 6, "_tests") == 0 ||
                                      target.compare(target.size() - 6, 6, "_bench") == 0);
    fs::path cmakeLists = root / from / "CMakeLists.txt";
    for (const std::string &item : items) {
      auto known = folderOfTarget.find(item);
      if (known == folderOfTarget.end()) continue;  /* a system library */
      // Recorded before the table is consulted, so the cycle search also covers targets whose
      // folder has no layer.
      edges[target].push_back(item);
      const std::string &to = known->second;
      if (!table.places.count(from) || !table.places.count(to)) continue;
      if (!allowed(table, from, to, test))
        findings.push_back({relativeTo(cmakeLists, root), lineNaming(cmakeLists, item),
                            target + " links " + item + ": " + to + " is not below " + from +
                                " in the layer table"});
    }
  }

  /* Cycles, each told once, from the target of the cycle that comes first by name. */
  std::map<std::string, int> state;  /* 1 on the path, 2 done */
  std::vector<std::string> path;
  std::set<std::string> told;
  // Depth-first search. A link to a target still on the path closes a cycle, and finished targets
  // are not entered again. The recursive call may add keys to edges during the loop, which is fine
  // because std::map keeps references to its elements valid.
  std::function<void(const std::string &)> visit = [&](const std::string &t) {
    state[t] = 1;
    path.push_back(t);
    for (const std::string &u : edges[t]) {
      if (state[u] == 1) {
        std::vector<std::string> cycle(std::find(path.begin(), path.end(), u), path.end());
        // Gives a cycle the same text wherever the search entered it: lib_mid, lib_low, lib_high
        // turns into lib_high, lib_mid, lib_low, and told then catches repeats.
        std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
        std::string text = "link cycle:";
        for (const std::string &c : cycle) text += " " + c + " ->";
        text += " " + cycle.front();
        if (!told.insert(text).second) continue;
        fs::path cmakeLists = root / folderOfTarget[cycle.front()] / "CMakeLists.txt";
        // Points at the line where the first target names the next one; a target that links itself
        // has no next, so its own name is looked up.
        findings.push_back({relativeTo(cmakeLists, root),
                            lineNaming(cmakeLists, cycle.size() > 1 ? cycle[1] : cycle.front()),
                            text});
      } else if (state[u] == 0) {
        visit(u);
      }
    }
    path.pop_back();
    state[t] = 2;
  };
  // Each target still unvisited starts a search, since no single target need reach all the others.
  for (const auto &entry : lists)
    if (state[entry.first] == 0) visit(entry.first);
}

}  // namespace

std::vector<Finding> checkTree(const std::string &root, const std::string &tablePath,
                               const std::string &linksPath) {
  std::vector<Finding> findings;
  Tree tree;
  tree.root = fs::path(root).lexically_normal().string();
  // Both paths are made absolute so that they can be compared. A table outside the root would give
  // a name starting with "..", and is then named as the caller wrote it.
  std::string tableName = relativeTo(fs::absolute(tablePath), fs::absolute(tree.root));
  if (tableName.empty() || tableName.rfind("..", 0) == 0) tableName = tablePath;
  Table table;
  readTable(tablePath, tableName, table, findings);

  std::vector<std::string> files;
  std::error_code error;
  const fs::path rootPath(tree.root);
  // With the error code, a failure to open or advance ends the walk instead of throwing, and the
  // checks run on what was gathered.
  for (auto it = fs::recursive_directory_iterator(rootPath, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Only the part below the root is tested for skipping, so a root that itself lies in
    // tests/fixtures is still walked.
    fs::path rel = it->path().lexically_relative(rootPath);
    if (it->is_directory()) {
      if (skippedDirectory(rel)) it.disable_recursion_pending();
      continue;
    }
    // A CMakeLists.txt at the root makes no folder, so files that belong to no deeper folder are
    // left out of the include check.
    if (rel.filename() == "CMakeLists.txt" && !rel.parent_path().empty())
      tree.folders.insert(rel.parent_path().generic_string());
    else if (isSourceFile(rel))
      files.push_back(rel.generic_string());
  }
  std::sort(files.begin(), files.end());

  // Table and tree are compared both ways: folders without a layer, then table entries without a
  // folder. This and the include check need the finished walk, as folderOf relies on the full set
  // of folders.
  for (const std::string &folder : tree.folders)
    if (!table.places.count(folder))
      findings.push_back({folder + "/CMakeLists.txt", 1,
                          "folder " + folder + " has no layer in the layer table"});
  for (const auto &[folder, line] : table.firstLine)
    if (!tree.folders.count(folder))
      findings.push_back({tableName, line, "no folder " + folder + " in the tree"});

  checkIncludes(tree, table, files, findings);
  if (!linksPath.empty()) checkLinks(tree, table, linksPath, findings);

  // The message breaks ties, so several findings on one line also come in a fixed order.
  std::sort(findings.begin(), findings.end(), [](const Finding &a, const Finding &b) {
    return std::tie(a.file, a.line, a.message) < std::tie(b.file, b.line, b.message);
  });
  return findings;
}

std::string format(const Finding &finding) {
  return finding.file + ":" + std::to_string(finding.line) + ": " + finding.message;
}

}  // namespace layers
