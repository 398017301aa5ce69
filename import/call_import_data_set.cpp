#include "import_data_set.h"

int CallImportDataSet(MLINK link) {
    const char* path = nullptr;
    if (!MLGetString(link, &path)) {
        return 0;
    }
    int result = 0;
    if (MLNewPacket(link)) {
        ImportDataSet(path);
        result = 1;
    }
    MLDisownString(link, path);
    return result;
}
