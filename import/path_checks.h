// The checks a path passes before any data set is opened.
#pragma once

#include <string>

// Whether the path names an existing entry: a file, a directory, or the first
// match of a wildcard pattern. Paths and full paths of MAX_PATH bytes or more
// do not exist.
bool PathExists(const char* path);

// Whether the path ends in ".sas7bdat", in any letter case, after at least one
// other byte.
bool HasDataSetExtension(const std::string& path);

// Splits at the last backslash into the directory before it and the member
// name between it and the extension. False when there is no backslash.
bool SplitDataSetPath(const std::string& path, std::string& directory, std::string& memberName);
