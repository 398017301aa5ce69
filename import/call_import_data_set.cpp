#include "import_data_set.h"

// Not yet able to read a data set: every call takes the dispatcher's failure answer.
int CallImportDataSet(MLINK)
{
    return 0;
}
