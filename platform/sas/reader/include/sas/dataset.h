// A SAS data set (.sas7bdat) opened for reading: its columns, its exact row
// count, its encoding. Rows are read with a Cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sas/column.h"
#include "sas/encoding.h"
#include "sas/format_error.h"

namespace sas {

namespace detail {
struct DataSetState;
}

struct OpenOptions {
    // iconv name of the code page that texts marked "any" (or unmarked) are in.
    std::string ansiEncoding = "CP1252";
};

class DataSet {
  public:
    // displayName names the file in messages ("cars.sas7bdat").
    static DataSet Open(const std::string& hostPath, const std::string& displayName, const OpenOptions& options = {});
    // The bytes must outlive the data set and its cursors.
    static DataSet FromBuffer(std::span<const std::uint8_t> bytes, const std::string& displayName,
                              const OpenOptions& options = {});

    const std::vector<Column>& Columns() const;
    // Rows that are not deleted.
    std::uint64_t RowCount() const;
    const Encoding& TextEncoding() const;
    const std::string& DisplayName() const;
    // The name SAS gave the data set, raw bytes.
    const std::string& MemberName() const;

  private:
    explicit DataSet(std::shared_ptr<const detail::DataSetState> state);
    std::shared_ptr<const detail::DataSetState> state_;
    friend class Cursor;
};

}  // namespace sas
