// Throughput of mixed tokens (list heads, reals, integers, short strings) from one
// process to another over a local socket. Prints MB/s of token data and values/s.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mathlink.h"

namespace {

constexpr int kRowValues = 4;
// Token bytes of one row: head (9 + 4 "List"), real 9, integer 5, string 5 + 6, real 9.
constexpr double kRowBytes = 13 + 9 + 5 + 11 + 9;

MLINK OpenWords(MLENV env, std::initializer_list<const char*> words) {
    std::vector<char*> argv;
    for (const char* w : words) argv.push_back(const_cast<char*>(w));
    int error = 0;
    MLINK link = MLOpenArgcArgv(env, static_cast<int>(argv.size()), argv.data(), &error);
    if (!link) std::fprintf(stderr, "open: %s\n", MLErrorString(env, error));
    return link;
}

int WriteRows(const std::string& name, int rows) {
    MLENV env = MLInitialize(nullptr);
    MLINK link = OpenWords(env, {"-linkmode", "connect", "-linkname", name.c_str()});
    if (!link || !MLConnect(link)) return 1;
    MLPutFunction(link, "List", rows);
    for (int r = 0; r < rows; ++r) {
        MLPutFunction(link, "List", kRowValues);
        MLPutDouble(link, r * 0.5);
        MLPutInteger(link, r);
        MLPutString(link, "Sedan!");
        MLPutDouble(link, -r);
    }
    MLEndPacket(link);
    int ok = MLFlush(link);
    MLClose(link);
    MLDeinitialize(env);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int rows = argc > 1 ? std::atoi(argv[1]) : 2'000'000;
    MLENV env = MLInitialize(nullptr);
    MLINK link = OpenWords(env, {"-linkmode", "listen"});
    if (!link) return 1;
    std::string name = MLName(link);
    pid_t child = fork();
    if (child == 0) _exit(WriteRows(name, rows));

    auto start = std::chrono::steady_clock::now();
    long count = 0, values = 0;
    if (!MLConnect(link) || MLNextPacket(link) != RETURNPKT || !MLCheckFunction(link, "List", &count)) return 1;
    double d = 0;
    int i = 0;
    const char* s = nullptr;
    for (long r = 0; r < count; ++r) {
        long n = 0;
        if (!MLCheckFunction(link, "List", &n) || !MLGetDouble(link, &d) || !MLGetInteger(link, &i) ||
            !MLGetString(link, &s))
            return 1;
        MLDisownString(link, s);
        if (!MLGetDouble(link, &d)) return 1;
        values += kRowValues;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int status = 0;
    waitpid(child, &status, 0);
    MLClose(link);
    MLDeinitialize(env);
    double mb = count * kRowBytes / 1e6;
    std::printf("%ld rows, %ld values + %ld list heads in %.3f s: %.1f MB/s, %.1f million tokens/s\n", count, values,
                count, seconds, mb / seconds, (values + count) / seconds / 1e6);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
