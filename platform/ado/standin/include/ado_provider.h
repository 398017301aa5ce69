// How a data provider plugs into the ADO stand-in.
//
// Not part of ADO's published interface: on Windows this is OLE DB's job. A
// provider registers under its ProgID; `Provider=` in a connection string
// picks it, and the Connection and Recordset objects drive it through these
// classes. Providers report failures by throwing ProviderError; the ADO
// objects turn it into error information and an HRESULT.
//
// Lifetimes: a Provider lives as long as its sessions, a Session as long as
// its tables. All calls come from the thread that uses the ADO objects.
//
// Registration in an executable: a provider in a static library registers
// from a namespace-scope initialiser, and the library is made with
// add_self_registering_library (cmake/), so that every program that links it
// keeps that initialiser. The registry is built on first use, so the order of
// initialisers does not matter.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// Found on the include path: our ADO builds against the real COM headers on
// Windows, with the Windows form of msado15.h.
#include <msado15.h>
#include <oleauto.h>

namespace ado {

// A failure inside a provider, with a description in plain words that says
// what failed and where ("page 12 of cars.sas7bdat: ...").
// hr should be a failure code; E_FAIL when in doubt.
class ProviderError : public std::runtime_error {
  public:
    ProviderError(HRESULT hr, const std::string& descriptionUtf8) : std::runtime_error(descriptionUtf8), hr_(hr) {}
    HRESULT hr() const { return hr_; }

  private:
    HRESULT hr_;
};

struct ColumnInfo {
    std::u16string name;
    ADODB::DataTypeEnum type;
};

struct ColumnRead;

// One open table: its columns, its exact row count and a cursor over its rows.
class Table {
  public:
    virtual ~Table() = default;
    virtual std::size_t ColumnCount() const = 0;
    // Valid while the table is open; index is below ColumnCount().
    virtual const ColumnInfo& Column(std::size_t index) const = 0;
    // The exact number of rows, or -1 when the source cannot say.
    virtual std::int64_t RecordCount() const = 0;
    // Moves onto the next row: the first call onto the first row. False at the end.
    virtual bool Next() = 0;
    // The current row's value in a column, written into an initialised, empty
    // VARIANT, which the caller then owns. Only asked while there is a
    // current row; column is below ColumnCount().
    virtual void Value(std::size_t column, VARIANT* out) = 0;

    // Field.Value's road for a column, asked once, when the column's Field is
    // made. read comes with its table, column and throughValue, and read.read
    // set to throughValue; a provider that reads its usual values without a
    // throw sets read.read to its own road (and read.place to what that road
    // needs), so that Field.Value jumps straight to it for the column's every
    // value: no virtual call and no lookup of the column on the way (192.1 M
    // instructions against 204.1 M, where the table's one virtual road looked
    // the column up, for bench/sas's sas_provider_read on 10,000 rows of 100
    // columns of sasgen --bench).
    virtual void PlanRead(ColumnRead&) {}
};

// One column's road for Field.Value, kept in its Field. read is asked as
// Table::Value is, with this record, but with out not yet initialised: the
// value into out, as Value writes it, its type written whole (vt and the
// three reserved words, one 8-byte store where VariantInit took one more),
// and S_OK; or, for any value it does not settle itself, throughValue's
// answer, which initialises out and reads the value through Value (the
// HRESULT and error information of a failure included). Never throws.
struct ColumnRead {
    using Reader = HRESULT (*)(const ColumnRead& read, VARIANT* out) noexcept;
    Reader read;
    Table* table;
    std::size_t column;
    std::uint64_t place;  // the provider's own
    Reader throughValue;  // ADO's
};

// An open connection to a data source.
class Session {
  public:
    virtual ~Session() = default;
    virtual std::unique_ptr<Table> OpenTable(std::u16string_view name) = 0;
};

// The connection string's properties, keys lowered ("data source"), values
// unquoted, as UTF-16.
using ConnectionProperties = std::map<std::u16string, std::u16string>;

class Provider {
  public:
    virtual ~Provider() = default;
    virtual std::unique_ptr<Session> Connect(const ConnectionProperties& properties) = 0;
};

using ProviderFactory = std::function<std::unique_ptr<Provider>()>;

// Registers (or replaces, as installing another provider does) the provider
// behind a ProgID such as "SAS.LocalProvider.1"; ProgIDs match in any letter
// case, and an empty factory unregisters. Returns the factory it replaced,
// empty when there was none, so a test can put it back.
ProviderFactory RegisterProvider(const std::string& progId, ProviderFactory factory);

}  // namespace ado
