// The Windows build under Wine: its launchers, and minikernel sessions with it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kernel_calls.h"

namespace veldrin::windows_testing {

// The Windows build that VELDRIN_WINDOWS_BUILD names, once its prefix is ready;
// empty otherwise.
std::filesystem::path WindowsBuild();

// Skips the test, saying why, when there is no Windows build to test.
#define VELDRIN_NEEDS_WINDOWS_BUILD()                       \
    if (::veldrin::windows_testing::WindowsBuild().empty()) \
    GTEST_SKIP() << "no Windows build: make test-windows runs these with VELDRIN_WINDOWS_BUILD set"

// build-windows/veldrin-wine, as a kernel launches the program.
std::string VeldrinUnderWine();

// Session settings for the program under Wine: the link is TCP, texts are read
// in codePage, the program's ANSI code page under the locale given to Wine.
testing::SessionSettings WineSession(const std::string& locale, unsigned codePage);

// A program of the Windows build (window_probe.exe, ...) under Wine, in its prefix.
testing::ProgramRun RunUnderWine(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace veldrin::windows_testing
