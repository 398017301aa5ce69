// The messages the program defines in the kernel at install time, in the
// order they are sent: the usage text of Veldrin, then the messages the
// import issues by tag. Each is sent as Veldrin::<tag> = "<text>".
#pragma once

#include <string_view>

#define VELDRIN_MESSAGE_TEXTS(X)                                                                           \
    X(usage, "Veldrin[s] uses SAS Integration Technologies to open the SAS data set given by the path s.") \
    X(fileDNE, "The file specified does not exist.")                                                       \
    X(unableToConnect, "Unable to connect to SAS Integration Technologies.")                               \
    X(unrecognizedFileType, "Unrecognized file type.")                                                     \
    X(unableToParsePath, "Unable to parse file path.")                                                     \
    X(unableToOpenSASDS, "Unable to open SAS data set.")                                                   \
    X(unableToImportSASDS, "Unable to import SAS data set.")                                               \
    X(unableToOpenFile, "Unable to open file.")                                                            \
    X(unableToAllocMem, "Unable to allocate memory.")                                                      \
    X(unknownError, "Unknown error.")

#define VELDRIN_COUNT_MESSAGE(tag, text) +1
constexpr int evaluationStringCount = 0 VELDRIN_MESSAGE_TEXTS(VELDRIN_COUNT_MESSAGE);
#undef VELDRIN_COUNT_MESSAGE

// Whether the kernel learns a message of this tag at install time.
constexpr bool IsMessageTag(std::string_view tag) {
#define VELDRIN_MATCH_MESSAGE(name, text) \
    if (tag == #name) return true;
    VELDRIN_MESSAGE_TEXTS(VELDRIN_MATCH_MESSAGE)
#undef VELDRIN_MATCH_MESSAGE
    return false;
}
