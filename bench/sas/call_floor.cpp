// call_floor FILE.sas7bdat: the import's calls on every value of a data set,
// made on Fields and Field objects that do the least any provider must (a
// number copied, a new BSTR for each text) and nothing else: the first row's
// values, read through the provider, handed out again for every row. What
// it takes is what those calls cost whatever the provider behind them.
// Timed by bench/run beside provider_read.
#include <cstdio>
#include <string>
#include <vector>

#include "objbase.h"
#include "read_every_value.h"

namespace {

// IDispatch's members, which neither the import nor this program calls.
template <typename Interface>
struct Undispatched : Interface {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

// One column's value, held. Its count is a plain one: this program has one
// thread, and a floor owes no thread a locked instruction.
class HeldField final : public Undispatched<ADODB::Field> {
  public:
    HeldField(ADODB::DataTypeEnum type, const _variant_t& value) : type_(type), value_(value) {}

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Type(ADODB::DataTypeEnum* pDataType) override {
        *pDataType = type_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* pvar) override {
        if (value_.vt != VT_BSTR) {
            *pvar = value_;
            return S_OK;
        }
        pvar->bstrVal = SysAllocStringLen(value_.bstrVal, SysStringLen(value_.bstrVal));
        pvar->vt = VT_BSTR;
        return pvar->bstrVal ? S_OK : E_OUTOFMEMORY;
    }

  private:
    ULONG references_ = 1;
    ADODB::DataTypeEnum type_;
    _variant_t value_;
};

class HeldFields final : public Undispatched<ADODB::Fields> {
  public:
    explicit HeldFields(ADODB::Fields* from) {
        _variant_t index;
        index.vt = VT_I2;
        const long columns = from->GetCount();
        for (long c = 0; c < columns; ++c) {
            index.iVal = static_cast<SHORT>(c);
            ADODB::FieldPtr field = from->GetItem(index);
            fields_.emplace_back(field->GetType(), field->GetValue());
        }
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE get_Count(long* c) override {
        *c = static_cast<long>(fields_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(VARIANT Index, ADODB::Field** ppvObject) override {
        if (Index.vt != VT_I2 || static_cast<USHORT>(Index.iVal) >= fields_.size()) return E_INVALIDARG;
        HeldField& field = fields_[static_cast<USHORT>(Index.iVal)];
        field.AddRef();
        *ppvObject = &field;
        return S_OK;
    }

  private:
    std::vector<HeldField> fields_;
};

double ReadAll(const std::string& directory, const std::string& member) {
    bench::OpenDataSet open = bench::Open(directory, member);
    const long rows = open.recordset->GetRecordCount();
    if (rows == 0) return 0;
    HeldFields held(open.recordset->GetFields());
    open.recordset->Close();
    open.connection->Close();
    double sum = 0;
    for (long r = 0; r < rows; ++r) sum += bench::RowChecksum(&held, static_cast<long>(held.GetCount()));
    return sum;
}

}  // namespace

int main(int argc, char** argv) {
    std::string directory, member;
    if (argc != 2 || !bench::SplitDataSetPath(argv[1], directory, member)) {
        std::fputs("usage: call_floor /host/path/FILE.sas7bdat\n", stderr);
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    try {
        std::printf("%.17g\n", ReadAll(directory, member));
    } catch (const _com_error& error) {
        std::fprintf(stderr, "call_floor: %s: %s\n", argv[1], error.ErrorMessage());
        return 1;
    }
    return 0;
}
