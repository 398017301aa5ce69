#include "corpus.h"

#include <algorithm>

namespace veldrin::testing {

std::filesystem::path CorpusFolder() {
    return std::filesystem::path(VELDRIN_SHARED_DIR) / "corpus";
}

std::vector<std::filesystem::path> CorpusDataSets() {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusFolder(), error)) {
        if (entry.path().extension() == ".sas7bdat") {
            files.push_back(std::filesystem::canonical(entry.path()));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace veldrin::testing
