// ADO as `#import "msado15.dll" rename("EOF", "EndOfFile")` presents it:
// namespace ADODB, raw methods that return HRESULTs and wrappers that raise
// _com_error. Only the objects and members this system uses are declared.
#pragma once

#include <cstring>

#include "comdef.h"

namespace ADODB {
struct _ADO;
struct _Collection;
struct Connection15;
struct _Connection;
struct Recordset15;
struct _Recordset;
struct Fields;
struct Field;
struct Connection;  // coclasses
struct Recordset;
}  // namespace ADODB

VELDRIN_UUID(ADODB::_ADO, "00000534-0000-0010-8000-00AA006D2EA4");
VELDRIN_UUID(ADODB::_Collection, "00000512-0000-0010-8000-00AA006D2EA4");
VELDRIN_UUID(ADODB::Connection15, "00000515-0000-0010-8000-00AA006D2EA4");
VELDRIN_UUID(ADODB::_Connection, "00000550-0000-0010-8000-00AA006D2EA4");
VELDRIN_UUID(ADODB::Recordset15, "0000050E-0000-0010-8000-00AA006D2EA4");
VELDRIN_UUID(ADODB::_Recordset, "00000556-0000-0010-8000-00AA006D2EA4");
VELDRIN_UUID(ADODB::Fields, "00000564-0000-0010-8000-00AA006D2EA4");
VELDRIN_UUID(ADODB::Field, "00000569-0000-0010-8000-00AA006D2EA4");
VELDRIN_UUID(ADODB::Connection, "00000514-0000-0010-8000-00AA006D2EA4");
VELDRIN_UUID(ADODB::Recordset, "00000535-0000-0010-8000-00AA006D2EA4");

namespace ADODB {

_COM_SMARTPTR_TYPEDEF(_Connection, __uuidof(_Connection));
_COM_SMARTPTR_TYPEDEF(_Recordset, __uuidof(_Recordset));
_COM_SMARTPTR_TYPEDEF(Fields, __uuidof(Fields));
_COM_SMARTPTR_TYPEDEF(Field, __uuidof(Field));

// 32 bits, as in the 32-bit original.
typedef LONG ADO_LONGPTR;

enum DataTypeEnum {
    adEmpty = 0,
    adTinyInt = 16,
    adSmallInt = 2,
    adInteger = 3,
    adBigInt = 20,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adUnsignedBigInt = 21,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDecimal = 14,
    adNumeric = 131,
    adBoolean = 11,
    adError = 10,
    adUserDefined = 132,
    adVariant = 12,
    adIDispatch = 9,
    adIUnknown = 13,
    adGUID = 72,
    adDate = 7,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adBSTR = 8,
    adChar = 129,
    adVarChar = 200,
    adLongVarChar = 201,
    adWChar = 130,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adBinary = 128,
    adVarBinary = 204,
    adLongVarBinary = 205,
    adChapter = 136,
    adFileTime = 64,
    adPropVariant = 138,
    adVarNumeric = 139,
    adArray = 0x2000,
};

enum CursorTypeEnum {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockTypeEnum {
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum CommandTypeEnum {
    adCmdUnspecified = -1,
    adCmdUnknown = 8,
    adCmdText = 1,
    adCmdTable = 2,
    adCmdStoredProc = 4,
    adCmdFile = 256,
    adCmdTableDirect = 512,
};

enum ConnectOptionEnum {
    adConnectUnspecified = -1,
    adAsyncConnect = 16,
};

enum ObjectStateEnum {
    adStateClosed = 0,
    adStateOpen = 1,
};

// As HRESULTs these are 0x800A0000 plus the value.
enum ErrorValueEnum {
    adErrInvalidArgument = 3001,
    adErrNoCurrentRecord = 3021,
    adErrFeatureNotAvailable = 3251,
    adErrItemNotFound = 3265,
    adErrObjectClosed = 3704,
    adErrObjectOpen = 3705,
    adErrProviderNotFound = 3706,
    adErrInvalidConnection = 3709,
};

struct _ADO : IDispatch {
  protected:
    ~_ADO() = default;
};

struct _Collection : IDispatch {
    long GetCount();
    virtual HRESULT STDMETHODCALLTYPE get_Count(long* c) = 0;

  protected:
    ~_Collection() = default;
};

struct Connection15 : _ADO {
    HRESULT Close();
    HRESULT Open(_bstr_t ConnectionString, _bstr_t UserID, _bstr_t Password, long Options);
    long GetState();

    virtual HRESULT STDMETHODCALLTYPE raw_Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Open(BSTR ConnectionString, BSTR UserID, BSTR Password, long Options) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_State(long* plObjState) = 0;

  protected:
    ~Connection15() = default;
};

struct _Connection : Connection15 {
  protected:
    ~_Connection() = default;
};

struct Recordset15 : _ADO {
    FieldsPtr GetFields();
    ADO_LONGPTR GetRecordCount();
    HRESULT MoveNext();
    VARIANT_BOOL GetEndOfFile();
    HRESULT Close();
    HRESULT Open(const _variant_t& Source, const _variant_t& ActiveConnection, CursorTypeEnum CursorType,
                 LockTypeEnum LockType, long Options);
    long GetState();

    virtual HRESULT STDMETHODCALLTYPE get_Fields(Fields** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RecordCount(ADO_LONGPTR* pl) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_MoveNext() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_EndOfFile(VARIANT_BOOL* pb) = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE raw_Open(VARIANT Source, VARIANT ActiveConnection, CursorTypeEnum CursorType,
                                               LockTypeEnum LockType, long Options) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_State(long* plObjState) = 0;

  protected:
    ~Recordset15() = default;
};

struct _Recordset : Recordset15 {
  protected:
    ~_Recordset() = default;
};

struct Fields : _Collection {
    // By position (VT_I2, VT_I4, VT_INT) or by name (VT_BSTR).
    FieldPtr GetItem(const _variant_t& Index);

    virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT Index, Field** ppvObject) = 0;

  protected:
    ~Fields() = default;
};

struct Field : _ADO {
    _bstr_t GetName();
    DataTypeEnum GetType();
    _variant_t GetValue();

    virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* pbstr) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Type(DataTypeEnum* pDataType) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Value(VARIANT* pvar) = 0;

  protected:
    ~Field() = default;
};

// The wrappers.

inline long _Collection::GetCount() {
    long result = 0;
    HRESULT hr = get_Count(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return result;
}

inline HRESULT Connection15::Close() {
    HRESULT hr = raw_Close();
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return hr;
}

inline HRESULT Connection15::Open(_bstr_t ConnectionString, _bstr_t UserID, _bstr_t Password, long Options) {
    HRESULT hr = raw_Open(ConnectionString, UserID, Password, Options);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return hr;
}

inline long Connection15::GetState() {
    long result = 0;
    HRESULT hr = get_State(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return result;
}

inline FieldsPtr Recordset15::GetFields() {
    Fields* result = nullptr;
    HRESULT hr = get_Fields(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return FieldsPtr(result, false);
}

inline ADO_LONGPTR Recordset15::GetRecordCount() {
    ADO_LONGPTR result = 0;
    HRESULT hr = get_RecordCount(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return result;
}

inline HRESULT Recordset15::MoveNext() {
    HRESULT hr = raw_MoveNext();
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return hr;
}

inline VARIANT_BOOL Recordset15::GetEndOfFile() {
    VARIANT_BOOL result = 0;
    HRESULT hr = get_EndOfFile(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return result;
}

inline HRESULT Recordset15::Close() {
    HRESULT hr = raw_Close();
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return hr;
}

inline HRESULT Recordset15::Open(const _variant_t& Source, const _variant_t& ActiveConnection,
                                 CursorTypeEnum CursorType, LockTypeEnum LockType, long Options) {
    HRESULT hr = raw_Open(Source, ActiveConnection, CursorType, LockType, Options);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return hr;
}

inline long Recordset15::GetState() {
    long result = 0;
    HRESULT hr = get_State(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return result;
}

// GetItem, GetType and GetValue run once or twice per value read. A call that
// succeeds sets its out parameter, and a failure raises before it is read, so
// theirs are not stored to first; GetValue's result is made in the caller's
// variant, not copied there (182.6 M instructions against 187.6 M for
// bench/sas's sas_provider_read on 10,000 rows of 100 columns of sasgen
// --bench, 5 a value). The copy read the variant in one 16-byte load just
// after the provider wrote it in smaller stores (its type, its value), which
// a load cannot take its bytes from: it waited for them to reach the cache
// (a million rows of sasgen --bench: 270 ms against 350 ms).
inline FieldPtr Fields::GetItem(const _variant_t& Index) {
    Field* result;
    // A 16-bit position goes rebuilt from its own 2 bytes: the program has
    // just stored them, and a load of the value's whole 8 bytes cannot take
    // them from that narrower store, so it waited for the store to reach the
    // cache (a million rows of sasgen --bench: 190 ms against 271 ms, for 6.5
    // instructions a value more).
    VARIANT index;
    std::memcpy(&index, &Index, sizeof index.vt + 3 * sizeof index.wReserved1);
    if (Index.vt == VT_I2) [[likely]]
        index.llVal = static_cast<USHORT>(Index.iVal);
    else
        index.llVal = Index.llVal;
    HRESULT hr = get_Item(index, &result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return FieldPtr(result, false);
}

inline _bstr_t Field::GetName() {
    BSTR result = nullptr;
    HRESULT hr = get_Name(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return _bstr_t(result, false);
}

inline DataTypeEnum Field::GetType() {
    DataTypeEnum result;
    HRESULT hr = get_Type(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return result;
}

// A failed get_Value leaves its variant empty, so the raise may clear it.
inline _variant_t Field::GetValue() {
    _variant_t result;
    HRESULT hr = get_Value(&result);
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(this));
    return result;
}

}  // namespace ADODB
