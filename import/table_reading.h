// Reads one data set through ADO and writes it as the call's answer.
#pragma once

#include <string>

#include <comdef.h>
#include <msado15.h>

#include "call_answer.h"
#include "narrow_text.h"

// Everything the reading makes, released (in reverse order of declaration)
// when the call ends, on every path.
struct TableReadingObjects {
    ADODB::_ConnectionPtr connection;
    ADODB::_RecordsetPtr recordset;
    std::string connectionString;
    _bstr_t connectionStringWide;
    _bstr_t memberNameWide;
};

enum class ReadingOutcome { EmptyAnswer, ResultWritten };

// The connection string's value for a directory, quoted when the connection
// string's rules would not give back exactly the directory otherwise.
std::string DataSourceValue(const std::string& directory);

// Creates the two ADO objects and the connection string. Not guarded.
void PrepareTableReading(TableReadingObjects& objects, const std::string& directory);

// The connection step: raises _com_error.
void OpenConnection(TableReadingObjects& objects);

// Between the steps. Not guarded.
void ConvertMemberName(TableReadingObjects& objects, const std::string& memberName);

// The reading step: raises _com_error or a VeldrinError value.
ReadingOutcome ReadTable(TableReadingObjects& objects, CallAnswer& answer);

// The normal end: closes the connection, ends the answer and sends it.
void EndTableReading(TableReadingObjects& objects, CallAnswer& answer);
