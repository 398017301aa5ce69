/*
 * Finds the Windows build through an environment variable and prepares runs of it under Wine,
 * either as minikernel sessions or as single helper programs. The launchers' paths all rest on
 * WindowsBuild(), which reads the variable anew at each call; when it is empty they shrink to bare
 * relative names, so tests check it first.
 */
#include "wine_session.h"

#include <cstdlib>

namespace veldrin::windows_testing {

std::filesystem::path WindowsBuild() {
    const char* named = std::getenv("VELDRIN_WINDOWS_BUILD");
    if (named == nullptr || *named == '\0') {
        return {};
    }
    const std::filesystem::path build(named);
    // A folder without the launcher counts as no build, so the tests skip instead of failing.
    return std::filesystem::exists(build / "veldrin-wine") ? build : std::filesystem::path();
}

std::string VeldrinUnderWine() {
    return (WindowsBuild() / "veldrin-wine").string();
}

testing::SessionSettings WineSession(const std::string& locale, unsigned codePage) {
    testing::SessionSettings settings;
    settings.program = VeldrinUnderWine();
    settings.environment = {"LC_ALL=" + locale};
    settings.options = {"--linkprotocol", "TCPIP", "--code-page", std::to_string(codePage)};
    return settings;
}

testing::ProgramRun RunUnderWine(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return testing::RunProgram((WindowsBuild() / "wine-run").string(), words);
}

}  // namespace veldrin::windows_testing
