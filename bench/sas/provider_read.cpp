// provider_read FILE.sas7bdat: reads every value of a data set through the SAS
// provider's ADO objects, the way the import does, and prints a checksum so
// no read can be optimised away. Timed and measured by bench/run.
#include <cstdio>
#include <cstring>
#include <string>

#include "comdef.h"
#include "msado15.h"
#include "objbase.h"

using namespace ADODB;

namespace {

// Z:\ is the host's root, so a host path becomes a Windows one by its slashes.
std::string WindowsPathOf(const std::string& hostPath) {
    std::string path = "Z:" + hostPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

double ReadAll(const std::string& directory, const std::string& member) {
    _ConnectionPtr connection;
    connection.CreateInstance(__uuidof(Connection));
    connection->Open(_bstr_t(("Provider=SAS.LocalProvider.1; Data Source=" + directory).c_str()), "", "", 0);
    _RecordsetPtr recordset;
    recordset.CreateInstance(__uuidof(Recordset));
    recordset->Open(_variant_t(member.c_str()), _variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr())),
                    adOpenStatic, adLockBatchOptimistic, adCmdTableDirect);
    FieldsPtr fields = recordset->GetFields();
    const long columns = fields->GetCount();
    const long rows = recordset->GetRecordCount();
    double sum = 0;
    _variant_t index;
    index.vt = VT_I2;
    for (long r = 0; r < rows; ++r) {
        for (long c = 0; c < columns; ++c) {
            index.iVal = static_cast<SHORT>(c);
            const DataTypeEnum type = fields->GetItem(index)->GetType();
            const _variant_t value = fields->GetItem(index)->GetValue();
            if (value.vt == VT_R8)
                sum += value.dblVal;
            else if (value.vt == VT_I4)
                sum += value.lVal;
            else if (value.vt == VT_BSTR)
                sum += SysStringLen(value.bstrVal);
            sum += static_cast<int>(type);
        }
        recordset->MoveNext();
    }
    recordset->Close();
    connection->Close();
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: provider_read /host/path/FILE.sas7bdat\n", stderr);
        return 2;
    }
    const std::string path = WindowsPathOf(argv[1]);
    const std::size_t slash = path.rfind('\\');
    const std::size_t dot = path.rfind('.');
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) {
        std::fprintf(stderr, "provider_read: %s is not a path to a .sas7bdat file\n", argv[1]);
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    try {
        const double sum = ReadAll(path.substr(0, slash), path.substr(slash + 1, dot - slash - 1));
        std::printf("%.17g\n", sum);
    } catch (const _com_error& error) {
        const _bstr_t description = error.Description();
        std::fprintf(stderr, "provider_read: %s: %s\n", argv[1],
                     description.length() != 0 ? static_cast<const char*>(description) : error.ErrorMessage());
        return 1;
    }
    return 0;
}
