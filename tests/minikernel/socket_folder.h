// A folder for the link's socket, through TMPDIR, that tells whether anything was left.
#pragma once

#include <filesystem>
#include <iterator>
#include <string>

#include "file_contents.h"
#include "scratch_folder.h"

namespace veldrin::testing {

class SocketFolder {
  public:
    std::string Setting() const { return "TMPDIR=" + folder_.path().string(); }
    bool Empty() const { return std::filesystem::is_empty(folder_.path()); }
    // Processes still running with this folder in their environment.
    int ProcessesLeft() const {
        int left = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string text = ReadFileText(entry.path() / "environ");
            left += text.find(Setting() + '\0') != std::string::npos ? 1 : 0;
        }
        return left;
    }

  private:
    ScratchFolder folder_;
};

}  // namespace veldrin::testing
