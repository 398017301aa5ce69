// The one installed function, Veldrin[s_String].
#ifndef VELDRIN_IMPORT_DATA_SET_H
#define VELDRIN_IMPORT_DATA_SET_H

#include "mathlink.h"

// Handler of definition entry 0: reads the path and answers the call.
// 0 when it did not answer (the dispatcher then answers $Failed).
int CallImportDataSet(MLINK link);

#endif
