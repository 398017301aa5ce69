// provider_read FILE.sas7bdat: reads every value of a data set through the SAS
// provider's ADO objects, the way the import does, and prints a checksum so
// no read can be optimised away. Timed and measured by bench/run.
#include <cstdio>
#include <string>

#include "objbase.h"
#include "read_every_value.h"

namespace {

double ReadAll(const std::string& directory, const std::string& member) {
    bench::OpenDataSet open = bench::Open(directory, member);
    ADODB::FieldsPtr fields = open.recordset->GetFields();
    const long columns = fields->GetCount();
    const long rows = open.recordset->GetRecordCount();
    double sum = 0;
    for (long r = 0; r < rows; ++r) {
        sum += bench::RowChecksum(fields, columns);
        open.recordset->MoveNext();
    }
    open.recordset->Close();
    open.connection->Close();
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    std::string directory, member;
    if (argc != 2 || !bench::SplitDataSetPath(argv[1], directory, member)) {
        std::fputs("usage: provider_read /host/path/FILE.sas7bdat\n", stderr);
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    try {
        std::printf("%.17g\n", ReadAll(directory, member));
    } catch (const _com_error& error) {
        const _bstr_t description = error.Description();
        std::fprintf(stderr, "provider_read: %s: %s\n", argv[1],
                     description.length() != 0 ? static_cast<const char*>(description) : error.ErrorMessage());
        return 1;
    }
    return 0;
}
