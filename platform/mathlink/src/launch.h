// Starting the program a launching link connects to, without a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace ml {

// Splits `command_line` as MLScanString does, appends `extra` and starts the
// program (searched on PATH when the first word has no slash) with `setting`
// ("NAME=value") added to its environment, in place of any of that name; this
// process's own environment is left alone. The child keeps stdout and stderr.
// Returns its pid, or 0 with `why` set.
pid_t launch_program(const std::string& command_line, const std::vector<std::string>& extra, const std::string& setting,
                     std::string& why);

// Without reaping it: true when the child has exited; `status_text` says how.
bool launched_program_exited(pid_t pid, std::string& status_text);

}  // namespace ml
