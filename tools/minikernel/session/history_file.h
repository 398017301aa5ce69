// The lines typed at the prompt, kept in a file of the user's between
// sessions, as shells keep theirs. A file that cannot be read or written
// costs at most one line on standard error, never the session.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace minikernel {

class HistoryFile {
  public:
    // MINIKERNEL_HISTORY when set (empty: no file), else
    // $XDG_STATE_HOME/veldrin/minikernel_history, $XDG_STATE_HOME being
    // ~/.local/state when unset; empty when there is no home either.
    static std::string ChosenPath();

    // An empty path keeps nothing.
    explicit HistoryFile(std::string path);

    // The last `limit` lines of the file, oldest first.
    std::vector<std::string> Load(std::size_t limit);
    // Adds a line at the end of the file.
    void Append(const std::string& line);

  private:
    void Rewrite(const std::vector<std::string>& lines);
    void Complain(const std::string& what);

    std::string path_;
    std::string lastLine_;
    bool complained_ = false;
};

}  // namespace minikernel
