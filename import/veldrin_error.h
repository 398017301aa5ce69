// The failure codes of Veldrin[path]. A code is thrown by value inside the
// reading step and passed to ReportFailure as a plain integer.
#pragma once

#include <cstdint>

enum VeldrinError : std::int32_t {
    FileDoesNotExist = 129,
    UnableToConnect = 130,
    UnrecognizedFileType = 131,
    UnableToParsePath = 132,
    UnableToOpenSASDS = 133,
    UnableToImportSASDS = 134,
    UnableToOpenFile = 135,
    UnableToAllocMem = 136,
};
