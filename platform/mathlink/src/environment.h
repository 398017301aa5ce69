// The library environment: remembers why the last open failed, in words.
#pragma once

#include <string>

struct MLEnvironment {
    long last_open_error = 0;
    std::string last_open_text;
};
