// Inside the ADO stand-in: an open connection and an open table, shared by
// the objects that use them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ado_provider.h"

namespace ado::detail {

class Cursor;

struct OpenConnection {
    // Declared first, so the provider outlives its session.
    std::unique_ptr<Provider> provider;
    std::unique_ptr<Session> session;
    bool open = true;
    // The cursors on it, which Connection.Close closes. Locked, as a cursor
    // goes with the last reference to it, which any thread may drop.
    std::mutex mutex;
    std::vector<Cursor*> cursors;

    void Close();
};

// Where a cursor stands, in one byte that every call on a Recordset, Fields
// or Field tests once: below Closed the objects may be used, and on a row its
// values read. Recordset.Close and Connection.Close both set Closed, so no
// call looks further (the connection's flag, the table) on its usual road
// (one load and one compare a call, where two pointers and two flags were
// followed: 503.7 M instructions against 534.9 M for bench/sas's
// sas_provider_read on 200,000 rows of sasgen --bench, 15 a value).
enum class CursorState : std::uint8_t { OnRow, AtEnd, Closed };

// The rows of one open table: the Recordset moves it, Fields and Field read it.
class Cursor {
  public:
    Cursor(std::shared_ptr<OpenConnection> connection, std::unique_ptr<Table> table)
        : connection_(std::move(connection)), table_(std::move(table)) {
        std::lock_guard lock(connection_->mutex);
        if (connection_->open)
            shortPositions_ = std::min<std::uint64_t>(table_->ColumnCount(), 32768);
        else
            state_ = CursorState::Closed;
        connection_->cursors.push_back(this);
    }
    ~Cursor() { Close(); }
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    bool Open() const { return state_ != CursorState::Closed; }
    bool OnRow() const { return state_ == CursorState::OnRow; }
    bool AtEnd() const { return state_ == CursorState::AtEnd; }
    // The byte itself, for objects that test it on every call.
    const CursorState* State() const { return &state_; }
    // The columns a 16-bit position reaches (at most 32768) while open, 0 once
    // closed: Fields.Item tests both in one compare, of the index's whole word.
    const std::uint64_t* ShortPositions() const { return &shortPositions_; }
    // Recordset.Close, and the last object on the cursor going.
    void Close() {
        state_ = CursorState::Closed;
        shortPositions_ = 0;
        if (!connection_) return;
        table_.reset();  // before the connection it may come from
        {
            std::lock_guard lock(connection_->mutex);
            std::erase(connection_->cursors, this);
        }
        connection_.reset();
    }
    // Connection.Close, under the connection's lock: the table goes with the
    // cursor, or when its Recordset finds it closed.
    void ConnectionClosed() {
        state_ = CursorState::Closed;
        shortPositions_ = 0;
    }

    // While open.
    Table& Rows() { return *table_; }
    // Onto the next row, or the end.
    void Move() { state_ = table_->Next() ? CursorState::OnRow : CursorState::AtEnd; }

  private:
    CursorState state_ = CursorState::AtEnd;
    std::uint64_t shortPositions_ = 0;
    std::shared_ptr<OpenConnection> connection_;
    std::unique_ptr<Table> table_;
};

inline void OpenConnection::Close() {
    std::lock_guard lock(mutex);
    open = false;
    for (Cursor* cursor : cursors) cursor->ConnectionClosed();
}

}  // namespace ado::detail
