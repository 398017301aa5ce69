/*
 * Starts a program from a command line, split into words here and not by a shell, and later tells
 * whether it has ended. The child gets this process's environment with one setting added or
 * replaced. The exit check does not reap the child, so it can be repeated.
 */
#include "launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "windows_command_line.h"

extern char** environ;

namespace ml {

pid_t launch_program(const std::string& command_line, const std::vector<std::string>& extra, const std::string& setting,
                     std::string& why) {
    std::vector<std::string> words;
    const char* cursor = command_line.c_str();
    std::string word;
    while (win32::NextCommandWord(&cursor, word)) words.push_back(word);
    if (words.empty()) {
        why = "the command line to launch is empty";
        return 0;
    }
    words.insert(words.end(), extra.begin(), extra.end());
    // These pointers reach into the strings of words, which must not change until the spawn is
    // done.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // For "A=1" the prefix is "A=", so an inherited "A=0" is dropped but "AB=2" stays. The setting
    // needs its '=': an empty prefix would match every entry.
    const std::string name_prefix = setting.substr(0, setting.find('=') + 1);
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, name_prefix.c_str(), name_prefix.size()) != 0) environment.push_back(*entry);
    std::string child_setting = setting;
    environment.push_back(child_setting.data());
    environment.push_back(nullptr);
    pid_t pid = 0;
    // A program name without a slash is looked up in PATH. The error comes back as the result, not
    // in errno.
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environment.data());
    if (rc != 0) {
        why = "starting \"" + words[0] + "\": " + std::strerror(rc);
        return 0;
    }
    return pid;
}

bool launched_program_exited(pid_t pid, std::string& status_text) {
    siginfo_t info{};
    // WNOWAIT leaves the child waitable, so its status can still be collected afterwards.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        status_text = "it can no longer be waited for";
        return true;
    }
    // With WNOHANG a child that still runs also gives success, told apart only by the zero si_pid.
    if (info.si_pid == 0) return false;
    if (info.si_code == CLD_EXITED)
        status_text = "exit code " + std::to_string(info.si_status);
    else
        status_text = "signal " + std::to_string(info.si_status);
    return true;
}

}  // namespace ml
