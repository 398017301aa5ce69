// The failure codes of Veldrin[path], each with the tag of the message it
// issues. A code is thrown by value inside the reading step and passed to
// ReportFailure as a plain integer.
#pragma once

#include <cstdint>

#define VELDRIN_FAILURES(X)                            \
    X(FileDoesNotExist, 129, fileDNE)                  \
    X(UnableToConnect, 130, unableToConnect)           \
    X(UnrecognizedFileType, 131, unrecognizedFileType) \
    X(UnableToParsePath, 132, unableToParsePath)       \
    X(UnableToOpenSASDS, 133, unableToOpenSASDS)       \
    X(UnableToImportSASDS, 134, unableToImportSASDS)   \
    X(UnableToOpenFile, 135, unableToOpenFile)         \
    X(UnableToAllocMem, 136, unableToAllocMem)

enum VeldrinError : std::int32_t {
#define VELDRIN_FAILURE_CODE(name, code, tag) name = code,
    VELDRIN_FAILURES(VELDRIN_FAILURE_CODE)
#undef VELDRIN_FAILURE_CODE
};

// The tag of every code outside the table.
constexpr const char* unknownFailureTag = "unknownError";
