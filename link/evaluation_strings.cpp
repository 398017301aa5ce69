#include "evaluation_strings.h"

// Each text is cut into pieces of 64 bytes; the last piece holds the rest.
// An empty reference ends a text, a second one ends the list.
const char* const EvaluationStrings[] = {
    // Veldrin::usage
    "Veldrin::usage = \"Veldrin[s] uses SAS Integration Technologies t",
    "o open the SAS data set given by the path s.\"",
    nullptr,
    // Veldrin::fileDNE
    "Veldrin::fileDNE = \"The file specified does not exist.\"",
    nullptr,
    // Veldrin::unableToConnect
    "Veldrin::unableToConnect = \"Unable to connect to SAS Integration",
    " Technologies.\"",
    nullptr,
    // Veldrin::unrecognizedFileType
    "Veldrin::unrecognizedFileType = \"Unrecognized file type.\"",
    nullptr,
    // Veldrin::unableToParsePath
    "Veldrin::unableToParsePath = \"Unable to parse file path.\"",
    nullptr,
    // Veldrin::unableToOpenSASDS
    "Veldrin::unableToOpenSASDS = \"Unable to open SAS data set.\"",
    nullptr,
    // Veldrin::unableToImportSASDS
    "Veldrin::unableToImportSASDS = \"Unable to import SAS data set.\"",
    nullptr,
    // Veldrin::unableToOpenFile
    "Veldrin::unableToOpenFile = \"Unable to open file.\"",
    nullptr,
    // Veldrin::unableToAllocMem
    "Veldrin::unableToAllocMem = \"Unable to allocate memory.\"",
    nullptr,
    // Veldrin::unknownError
    "Veldrin::unknownError = \"Unknown error.\"",
    nullptr,
    nullptr,
};
