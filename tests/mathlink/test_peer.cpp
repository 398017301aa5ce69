// The far end for tests across processes. The first word says what to do; the
// rest are the link words, as a launching link passes them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mathlink.h"

namespace {

int g_messages[4];

void count_message(MLINK, int code, int) {
    if (code >= 0 && code < 4) ++g_messages[code];
}

// Answers every packet with ReturnPacket[its first expression].
int echo(MLINK link) {
    while (int type = MLNextPacket(link)) {
        (void)type;
        MLPutFunction(link, "ReturnPacket", 1);
        MLTransferExpression(link, link);
        MLEndPacket(link);
        MLNewPacket(link);
        MLFlush(link);
    }
    return 0;
}

// Streams List of n reals after each EvaluatePacket[n], then the count of messages seen.
int stream(MLINK link) {
    MLSetMessageHandler(link, count_message);
    while (MLNextPacket(link) == EVALUATEPKT) {
        int n = 0;
        MLGetInteger(link, &n);
        MLNewPacket(link);
        MLPutFunction(link, "List", n);
        for (int i = 0; i < n; ++i) MLPutDouble(link, i);
        MLEndPacket(link);
        MLPutFunction(link, "List", 3);
        for (int code = 1; code <= 3; ++code) MLPutInteger(link, g_messages[code]);
        MLEndPacket(link);
        MLFlush(link);
    }
    return MLError(link) == MLEOK || MLError(link) == MLEDEAD ? 0 : 1;
}

// Where the link's secret was as the program started: in its environment, on its
// command line; and whether the open took it out of the environment.
struct SecretSeen {
    int in_environment = 0, on_command_line = 0, left_in_environment = 0;
};

SecretSeen look_for_secret(int argc, char** argv) {
    SecretSeen seen;
    const char* secret = std::getenv("VLNK_LINK_SECRET");
    seen.in_environment = secret && std::strlen(secret) == 64;
    for (int i = 0; secret && i < argc; ++i) seen.on_command_line |= std::strstr(argv[i], secret) != nullptr;
    return seen;
}

// Answers the first packet with List[in environment, on command line, left in environment].
int report_secret(MLINK link, SecretSeen seen) {
    seen.left_in_environment = std::getenv("VLNK_LINK_SECRET") != nullptr;
    if (!MLNextPacket(link)) return 1;
    MLNewPacket(link);
    MLPutFunction(link, "List", 3);
    MLPutInteger(link, seen.in_environment);
    MLPutInteger(link, seen.on_command_line);
    MLPutInteger(link, seen.left_in_environment);
    MLEndPacket(link);
    return MLFlush(link) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string role = argv[1];
    if (role == "exit") return 3;
    const SecretSeen seen = look_for_secret(argc, argv);
    MLENV env = MLInitialize(nullptr);
    int error = 0;
    MLINK link = MLOpenArgcArgv(env, argc - 1, argv + 1, &error);
    if (!link) {
        std::fprintf(stderr, "test peer: %s\n", MLErrorString(env, error));
        return 4;
    }
    if (!MLConnect(link)) return 5;
    int rc = role == "echo"     ? echo(link)
             : role == "stream" ? stream(link)
             : role == "secret" ? report_secret(link, seen)
                                : 2;
    MLClose(link);
    MLDeinitialize(env);
    return rc;
}
