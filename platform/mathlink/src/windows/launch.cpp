// A kernel's launch of a program is not part of this build: only programs
// run on Windows here, and they connect to a kernel that listens.
#include "launch.h"

namespace ml {

pid_t launch_program(const std::string&, const std::vector<std::string>&, const std::string&, std::string& why) {
    why =
        "launching programs is not supported by the Windows build of the link library; "
        "start the program with -linkmode connect";
    return 0;
}

bool launched_program_exited(pid_t, std::string& status_text) {
    status_text = "it was never started";
    return true;
}

}  // namespace ml
