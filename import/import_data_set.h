// Veldrin[path]: the one function the program installs.
#pragma once

#include "mathlink.h"

// The handler of definition 0: reads the path argument and runs the import.
// 1 when the import ran (it has answered the call), 0 when the call could not
// be read (the dispatcher then answers $Failed).
int CallImportDataSet(MLINK link);

// Writes the data set's answer, or a failure report and $Failed, on callLink.
void ImportDataSet(const char* path);
