#include "import_data_set.h"

#include <new>
#include <string>

#include "call_answer.h"
#include "path_checks.h"
#include "report_failure.h"
#include "table_reading.h"
#include "veldrin_error.h"

namespace {

void ImportExistingPath(const char* path, CallAnswer& answer) {
    const std::string pathCopy(path);
    if (!HasDataSetExtension(pathCopy)) {
        ReportCallFailure(answer, UnrecognizedFileType);
        return;
    }
    std::string directory;
    std::string memberName;
    if (!SplitDataSetPath(pathCopy, directory, memberName)) {
        ReportCallFailure(answer, UnableToParsePath);
        return;
    }

    TableReadingObjects objects;
    PrepareTableReading(objects, directory);
    try {
        OpenConnection(objects);
    } catch (const _com_error&) {
        ReportCallFailure(answer, UnableToConnect);
        return;
    }
    ConvertMemberName(objects, memberName);
    try {
        if (ReadTable(objects, answer) == ReadingOutcome::EmptyAnswer) {
            return;
        }
    } catch (VeldrinError code) {
        ReportCallFailure(answer, code);
    } catch (const _com_error& error) {
        ReportReadingFailure(answer, error);
    }
    EndTableReading(objects, answer);
}

}  // namespace

void ImportDataSet(const char* path) {
    if (!PathExists(path)) {
        ReportFailure(FileDoesNotExist);
        return;
    }
    CallAnswer answer;
    // What fails outside the two steps (copies of texts, the conversions
    // between them) still gets its one report, never a crash.
    try {
        ImportExistingPath(path, answer);
    } catch (const std::bad_alloc&) {
        ReportCallFailure(answer, UnableToAllocMem);
    } catch (const _com_error& error) {
        ReportCallFailure(answer, error.Error() == E_OUTOFMEMORY ? UnableToAllocMem : UnableToOpenSASDS);
    }
}
