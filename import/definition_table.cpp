#include "definition_table.h"

#include "import_data_set.h"

const DefinitionEntry DefinitionTable[] = {
    {1, 0, CallImportDataSet, "veldrin"},
};

const uint32_t DefinitionCount = sizeof DefinitionTable / sizeof DefinitionTable[0];
