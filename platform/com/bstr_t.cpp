// _bstr_t: a shared, counted BSTR.
#include <atomic>
#include <new>
#include <utility>

#include "comutil.h"

class _bstr_t::Data_t {
  public:
    explicit Data_t(BSTR wide) noexcept : wide_(wide) {}
    ~Data_t() {
        SysFreeString(wide_);
        delete[] narrow_;
    }
    void AddRef() noexcept { ++references_; }
    void Release() noexcept {
        if (--references_ == 0) delete this;
    }
    bool Shared() const noexcept { return references_ > 1; }

    // For writing: the narrow form may no longer match afterwards.
    BSTR& WideForWriting() noexcept {
        delete[] narrow_;
        narrow_ = nullptr;
        return wide_;
    }
    BSTR Wide() const noexcept { return wide_; }
    const char* Narrow() const {
        if (narrow_ == nullptr && wide_ != nullptr) narrow_ = _com_util::ConvertBSTRToString(wide_);
        return narrow_;
    }

  private:
    std::atomic<unsigned long> references_{1};
    BSTR wide_;
    mutable char* narrow_ = nullptr;
};

namespace {

BSTR CopyOf(const OLECHAR* text, UINT length) {
    BSTR copy = SysAllocStringLen(text, length);
    if (copy == nullptr) _com_issue_error(E_OUTOFMEMORY);
    return copy;
}

}  // namespace

_bstr_t::_bstr_t(const _bstr_t& other) noexcept : m_Data(other.m_Data) {
    if (m_Data != nullptr) m_Data->AddRef();
}

_bstr_t::_bstr_t(_bstr_t&& other) noexcept : m_Data(std::exchange(other.m_Data, nullptr)) {}

_bstr_t::_bstr_t(const char* s) {
    if (s != nullptr) Attach(_com_util::ConvertStringToBSTR(s));
}

_bstr_t::_bstr_t(const OLECHAR* s) {
    if (s == nullptr) return;
    UINT length = 0;
    while (s[length] != 0) ++length;
    Attach(CopyOf(s, length));
}

_bstr_t::_bstr_t(const _variant_t& var) {
    if (var.vt == VT_BSTR) {
        *this = _bstr_t(var.bstrVal, true);
        return;
    }
    _variant_t text;
    if (HRESULT hr = VariantChangeType(&text, &var, 0, VT_BSTR); FAILED(hr)) _com_issue_error(hr);
    Attach(text.Detach().bstrVal);
}

_bstr_t::_bstr_t(BSTR bstr, bool fCopy) {
    if (fCopy && bstr != nullptr)
        Attach(CopyOf(bstr, SysStringLen(bstr)));
    else
        Attach(bstr);
}

_bstr_t::~_bstr_t() {
    _Free();
}

void _bstr_t::_Free() noexcept {
    if (m_Data != nullptr) m_Data->Release();
    m_Data = nullptr;
}

_bstr_t& _bstr_t::operator=(const _bstr_t& other) noexcept {
    if (other.m_Data != nullptr) other.m_Data->AddRef();
    _Free();
    m_Data = other.m_Data;
    return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& other) noexcept {
    if (this != &other) {
        _Free();
        m_Data = std::exchange(other.m_Data, nullptr);
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(const char* s) {
    return *this = _bstr_t(s);
}
_bstr_t& _bstr_t::operator=(const OLECHAR* s) {
    return *this = _bstr_t(s);
}
_bstr_t& _bstr_t::operator=(const _variant_t& var) {
    return *this = _bstr_t(var);
}

_bstr_t operator+(const _bstr_t& a, const _bstr_t& b) {
    const UINT left = a.length(), right = b.length();
    if (right > UINT(-1) / sizeof(OLECHAR) - left) _com_issue_error(E_OUTOFMEMORY);
    BSTR joined = CopyOf(nullptr, left + right);
    for (UINT i = 0; i < left; ++i) joined[i] = static_cast<const OLECHAR*>(a)[i];
    for (UINT i = 0; i < right; ++i) joined[left + i] = static_cast<const OLECHAR*>(b)[i];
    return _bstr_t(joined, false);
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& s) {
    return *this = *this + s;
}

_bstr_t::operator const OLECHAR*() const noexcept {
    return m_Data != nullptr ? m_Data->Wide() : nullptr;
}
_bstr_t::operator OLECHAR*() const noexcept {
    return m_Data != nullptr ? m_Data->Wide() : nullptr;
}
_bstr_t::operator const char*() const {
    return m_Data != nullptr ? m_Data->Narrow() : nullptr;
}
_bstr_t::operator char*() const {
    return const_cast<char*>(m_Data != nullptr ? m_Data->Narrow() : nullptr);
}

bool _bstr_t::operator!() const noexcept {
    return m_Data == nullptr || m_Data->Wide() == nullptr;
}

bool _bstr_t::operator==(const _bstr_t& other) const noexcept {
    const UINT length = this->length();
    if (length != other.length()) return false;
    const OLECHAR* a = *this;
    const OLECHAR* b = other;
    for (UINT i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

unsigned int _bstr_t::length() const noexcept {
    return m_Data != nullptr ? SysStringLen(m_Data->Wide()) : 0;
}

BSTR _bstr_t::copy(bool fCopy) const {
    if (m_Data == nullptr || m_Data->Wide() == nullptr) return nullptr;
    return fCopy ? CopyOf(m_Data->Wide(), length()) : m_Data->Wide();
}

void _bstr_t::Assign(BSTR s) {
    *this = _bstr_t(s, true);
}

void _bstr_t::Attach(BSTR s) {
    _Free();
    if (s == nullptr) return;
    m_Data = new (std::nothrow) Data_t(s);
    if (m_Data == nullptr) {
        SysFreeString(s);
        _com_issue_error(E_OUTOFMEMORY);
    }
}

BSTR _bstr_t::Detach() noexcept {
    if (m_Data == nullptr) return nullptr;
    // A string shared with other _bstr_t objects stays theirs; the caller gets a copy.
    BSTR taken = m_Data->Shared() ? SysAllocStringLen(m_Data->Wide(), length())
                                  : std::exchange(m_Data->WideForWriting(), nullptr);
    _Free();
    return taken;
}

void _bstr_t::_MakeOwn() {
    if (m_Data != nullptr && m_Data->Shared()) *this = _bstr_t(m_Data->Wide(), true);
    if (m_Data == nullptr) {
        m_Data = new (std::nothrow) Data_t(nullptr);
        if (m_Data == nullptr) _com_issue_error(E_OUTOFMEMORY);
    }
}

BSTR& _bstr_t::GetBSTR() {
    _MakeOwn();
    return m_Data->WideForWriting();
}

BSTR* _bstr_t::GetAddress() {
    _Free();
    _MakeOwn();
    return &m_Data->WideForWriting();
}
