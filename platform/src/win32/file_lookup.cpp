/*
 * Finds a file whose name may differ in case from the one asked for. The path is tried as given
 * first; failing that, it is walked part by part from its root, and a directory is listed just
 * where the exact name is missing.
 */
#include "win32/file_lookup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::win32 {
namespace {

namespace fs = std::filesystem;

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool present(const fs::path& path) {
  std::error_code error;
  // The link itself is tested, not its target, so a dangling symbolic link counts as present.
  return fs::exists(fs::symlink_status(path, error));
}

// The entry of `directory` named `part` without regard to case; empty when none.
fs::path entryIgnoringCase(const fs::path& directory, const std::string& part) {
  std::error_code error;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(directory.empty() ? fs::path(".") : directory, error), end; !error && it != end;
       it.increment(error)) {
    std::string name = it->path().filename().string();
    if (sameIgnoringCase(name, part)) matches.push_back(name);
  }
  if (matches.empty()) return {};
  // Directory order is unspecified, so the smallest name is taken to make the choice repeatable:
  // "ABC" wins over "abc".
  return directory / *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string findFileIgnoringCase(const std::string& path) {
  if (path.empty()) return {};
  fs::path given(path);
  if (present(given)) return path;
  fs::path found = given.root_path();
  for (const fs::path& element : given.relative_path()) {
    std::string part = element.string();
    fs::path exact = found / element;
    // Directory listings leave out "." and "..", so these are taken as they stand.
    if (part == "." || part == ".." || present(exact)) {
      found = exact;
      continue;
    }
    found = entryIgnoringCase(found, part);
    if (found.empty()) return {};
  }
  return found.string();
}

}  // namespace platform::win32
