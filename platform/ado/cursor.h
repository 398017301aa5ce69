// Inside the ADO stand-in: an open connection and an open table, shared by
// the objects that use them.
#pragma once

#include <memory>

#include "ado_provider.h"

namespace ado::detail {

struct OpenConnection {
    // Declared first, so the provider outlives its session.
    std::unique_ptr<Provider> provider;
    std::unique_ptr<Session> session;
    bool open = true;
};

// The rows of one open table: the Recordset moves it, Fields and Field read it.
class Cursor {
  public:
    Cursor(std::shared_ptr<OpenConnection> connection, std::unique_ptr<Table> table)
        : connection_(std::move(connection)), table_(std::move(table)) {}

    // Closed by Recordset.Close and by closing its connection.
    bool Open() const { return table_ != nullptr && connection_->open; }
    void Close() {
        table_.reset();  // before the connection it may come from
        connection_.reset();
    }
    Table& Rows() { return *table_; }
    bool atEnd = false;

  private:
    std::shared_ptr<OpenConnection> connection_;
    std::unique_ptr<Table> table_;
};

}  // namespace ado::detail
