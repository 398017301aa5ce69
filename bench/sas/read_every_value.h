// What bench/sas's programs share: the import's calls on each value of a row,
// and how a data set's host path is opened through the provider.
#pragma once

#include <string>

#include "comdef.h"
#include "msado15.h"

namespace bench {

// Z:\ is the host's root, so a host path becomes a Windows one by its slashes.
inline std::string WindowsPathOf(const std::string& hostPath) {
    std::string path = "Z:" + hostPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

struct OpenDataSet {
    ADODB::_ConnectionPtr connection;
    ADODB::_RecordsetPtr recordset;
};

// Opens directory\member.sas7bdat as the import does; throws _com_error.
inline OpenDataSet Open(const std::string& directory, const std::string& member) {
    OpenDataSet open;
    open.connection.CreateInstance(__uuidof(ADODB::Connection));
    open.connection->Open(_bstr_t(("Provider=SAS.LocalProvider.1; Data Source=" + directory).c_str()), "", "", 0);
    open.recordset.CreateInstance(__uuidof(ADODB::Recordset));
    open.recordset->Open(_variant_t(member.c_str()),
                         _variant_t(static_cast<IDispatch*>(open.connection.GetInterfacePtr())), ADODB::adOpenStatic,
                         ADODB::adLockBatchOptimistic, ADODB::adCmdTableDirect);
    return open;
}

// Every value of the current row by the import's calls, in its order:
// Fields.Item and Field.Type, Fields.Item and Field.Value. The checksum keeps
// the compiler from leaving any call out.
inline double RowChecksum(ADODB::Fields* fields, long columns) {
    double sum = 0;
    _variant_t index;
    index.vt = VT_I2;
    for (long c = 0; c < columns; ++c) {
        index.iVal = static_cast<SHORT>(c);
        const ADODB::DataTypeEnum type = fields->GetItem(index)->GetType();
        const _variant_t value = fields->GetItem(index)->GetValue();
        if (value.vt == VT_R8)
            sum += value.dblVal;
        else if (value.vt == VT_I4)
            sum += value.lVal;
        else if (value.vt == VT_BSTR)
            sum += SysStringLen(value.bstrVal);
        sum += static_cast<int>(type);
    }
    return sum;
}

// FILE.sas7bdat's host path as the directory and member the import opens, or
// false when it names no .sas7bdat file.
inline bool SplitDataSetPath(const std::string& hostPath, std::string& directory, std::string& member) {
    const std::string path = WindowsPathOf(hostPath);
    const std::size_t slash = path.rfind('\\');
    const std::size_t dot = path.rfind('.');
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return false;
    directory = path.substr(0, slash);
    member = path.substr(slash + 1, dot - slash - 1);
    return true;
}

}  // namespace bench
