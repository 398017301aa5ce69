// Puts the Connection and Recordset classes into COM's class table at start-up,
// in every program that links the ADO stand-in (whole, so that this runs).
#include "com_standin.h"
#include "connection.h"
#include "recordset.h"

namespace ado {

namespace {

[[maybe_unused]] const bool kRegistered = [] {
    com::RegisterClass(__uuidof(ADODB::Connection), detail::CreateObject<detail::ConnectionObject>);
    com::RegisterClass(__uuidof(ADODB::Recordset), detail::CreateObject<detail::RecordsetObject>);
    return true;
}();

}  // namespace

}  // namespace ado
