// MLScanString: the command line into the caller's word array and buffer.
#include <cstring>
#include <string>

#include "mathlink.h"
#include "scan_limits.h"
#include "windows_command_line.h"

extern "C" int MLScanString(char** argv, char*** argv_end, char** commandline, char** buf) {
    if (!argv || !argv_end || !*argv_end || !commandline || !*commandline || !buf || !*buf) return 0;
    char** slot = argv;
    char** const slots_end = *argv_end;
    char* out = *buf;
    // The buffer is never assumed larger than the line itself needs, nor than the limit.
    std::size_t room = std::strlen(*commandline) + 1;
    if (room > ml::kScanBufferLimit) room = ml::kScanBufferLimit;
    char* const out_end = out + room;

    const char* cursor = *commandline;
    std::string word;
    int complete = 1;
    while (true) {
        const char* before = cursor;
        if (!win32::NextCommandWord(&cursor, word)) break;
        if (slot == slots_end || static_cast<std::size_t>(out_end - out) < word.size() + 1) {
            cursor = before;
            complete = 0;
            break;
        }
        std::memcpy(out, word.c_str(), word.size() + 1);
        *slot++ = out;
        out += word.size() + 1;
    }
    *argv_end = slot;
    *buf = out;
    *commandline = const_cast<char*>(cursor);
    return complete;
}
