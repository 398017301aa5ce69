// A table provider held in memory, for tests: fill a data source with
// tables, register it under any ProgID (SAS.LocalProvider.1 included), and
// make any step fail on demand.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ado_provider.h"

namespace testsupport {

// One value of a row, without holding a BSTR (so that a fixture does not
// show up in com::LiveStringCount()).
class MemoryValue {
  public:
    static MemoryValue Empty();
    static MemoryValue Null();
    static MemoryValue Integer(LONG value);  // VT_I4
    static MemoryValue Real(double value);   // VT_R8
    static MemoryValue Text(std::u16string value);
    static MemoryValue Date(DATE value);
    static MemoryValue Currency(LONGLONG tenThousandths);
    static MemoryValue Boolean(bool value);
    // Any value type but VT_BSTR and objects, taken bit for bit.
    static MemoryValue Raw(const VARIANT& value);

    // Writes a new copy into an initialised, empty VARIANT.
    void CopyTo(VARIANT* out) const;

  private:
    VARIANT value_{};
    std::optional<std::u16string> text_;
};

struct Failure {
    HRESULT hr = E_FAIL;
    std::string description;  // UTF-8, as ado::ProviderError takes it
};

struct MemoryTable {
    std::vector<ado::ColumnInfo> columns;
    std::vector<std::vector<MemoryValue>> rows;
    // What RecordCount reports; the number of rows when not set.
    std::optional<std::int64_t> recordCount;
    std::optional<Failure> failOpen;
    std::optional<Failure> failRecordCount;
    // Moving onto the row of this index (0: the first) fails.
    std::map<std::size_t, Failure> failMoveOnto;
    // Reading the value of (row, column) fails.
    std::map<std::pair<std::size_t, std::size_t>, Failure> failValue;
};

// What a data source saw, for tests to check.
struct MemoryLog {
    std::vector<ado::ConnectionProperties> connections;
    std::vector<std::u16string> openedTables;
    long liveSessions = 0;
    long liveTables = 0;
};

struct MemoryDataSource {
    std::map<std::u16string, MemoryTable> tables;  // by name, as given
    std::optional<Failure> failConnect;
    MemoryLog log;
};

// Registers the data source under a ProgID for its lifetime, putting back
// what was registered before. The data source must outlive its tables.
class ScopedMemoryProvider {
  public:
    ScopedMemoryProvider(std::string progId, MemoryDataSource& source);
    ~ScopedMemoryProvider();
    ScopedMemoryProvider(const ScopedMemoryProvider&) = delete;
    ScopedMemoryProvider& operator=(const ScopedMemoryProvider&) = delete;

  private:
    std::string progId_;
    ado::ProviderFactory previous_;
};

}  // namespace testsupport
