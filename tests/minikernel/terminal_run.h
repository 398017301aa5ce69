// Runs a process with a pseudo-terminal for some of its standard streams, as a
// person at a terminal would, and the rest to files.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace veldrin::testing {

struct Streams {
    bool inputIsTerminal = true;
    bool outputIsTerminal = true;
    bool errorIsTerminal = true;
    int columns = 80;
    // Extra environment words, NAME=value; the first of a name wins over what follows and what is inherited.
    std::vector<std::string> environment;
};

class TerminalRun {
  public:
    TerminalRun(const std::string& executable, const std::vector<std::string>& arguments, const Streams& streams);
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Types bytes at the terminal.
    void Type(const std::string& bytes);
    // Reads what the terminal shows until text has appeared after from, or the time is up.
    bool WaitFor(const std::string& text, std::size_t from = 0,
                 std::chrono::milliseconds patience = std::chrono::seconds(20));
    // Waits until the process reads keys one by one, not lines: its line editor has the terminal.
    bool WaitForKeysOneByOne(std::chrono::milliseconds patience = std::chrono::seconds(20));
    void Resize(int columns);
    // Waits for the process to end: its exit code, or 128 + the signal that ended it.
    int Wait(std::chrono::milliseconds patience = std::chrono::seconds(30));

    // Everything the terminal received so far.
    const std::string& Screen() const { return screen_; }
    // What went to the files that stood for the streams that were no terminal.
    std::string Output() const;
    std::string Error() const;

  private:
    void ReadAvailable(int timeoutMs);

    int master_ = -1;
    int pid_ = -1;
    ScratchFolder folder_;  // standard output and error, when they are files
    std::string screen_;
    int exitCode_ = -1;
};

}  // namespace veldrin::testing
