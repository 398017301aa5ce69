// Two connected links in one process, for tests that play both ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mathlink_extensions.h"

struct Environment {
    MLENV env = MLInitialize(nullptr);
    ~Environment() { MLDeinitialize(env); }
};

// Opens a link from words, as a program's command line would give them.
inline MLINK open_link(MLENV env, std::vector<std::string> words, int* error = nullptr) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    int ignored = 0;
    return MLOpenArgcArgv(env, static_cast<int>(argv.size()), argv.data(), error ? error : &ignored);
}

// A listening link and a link connected to it, both greeted.
struct LinkPair {
    Environment environment;
    MLINK listener = nullptr;
    MLINK connector = nullptr;

    explicit LinkPair(const std::string& protocol = "LocalSocket") {
        listener = open_link(environment.env, {"-linkmode", "listen", "-linkprotocol", protocol});
        if (!listener) return;
        connector = open_link(environment.env,
                              {"-linkmode", "connect", "-linkprotocol", protocol, "-linkname", MLName(listener)});
        if (connector && !(MLConnect(listener) && MLConnect(connector))) {
            MLClose(connector);
            connector = nullptr;
        }
    }
    ~LinkPair() {
        if (connector) MLClose(connector);
        if (listener) MLClose(listener);
    }
    bool ok() const { return listener && connector; }
};
