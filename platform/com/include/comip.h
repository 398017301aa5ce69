// _com_ptr_t: a counted reference to one interface of a COM object.
#pragma once

#include <cstddef>
#include <utility>

#include "objbase.h"
#include "ole2.h"

[[noreturn]] void _com_issue_error(HRESULT hr);

template <typename Itf, const IID* piid>
class _com_IIID {
  public:
    typedef Itf Interface;
    static const IID& GetIID() noexcept { return *piid; }
};

template <typename IIID>
class _com_ptr_t {
  public:
    typedef IIID ThisIIID;
    typedef typename IIID::Interface Interface;

    static const IID& GetIID() noexcept { return ThisIIID::GetIID(); }

    _com_ptr_t() noexcept = default;
    _com_ptr_t(std::nullptr_t) noexcept {}
    _com_ptr_t(Interface* pInterface) noexcept : m_pInterface(pInterface) { _AddRef(); }
    _com_ptr_t(Interface* pInterface, bool fAddRef) noexcept : m_pInterface(pInterface) {
        if (fAddRef) _AddRef();
    }
    _com_ptr_t(const _com_ptr_t& cp) noexcept : m_pInterface(cp.m_pInterface) { _AddRef(); }
    _com_ptr_t(_com_ptr_t&& cp) noexcept : m_pInterface(std::exchange(cp.m_pInterface, nullptr)) {}
    ~_com_ptr_t() { _Release(); }

    _com_ptr_t& operator=(Interface* pInterface) noexcept {
        if (pInterface != m_pInterface) {
            Interface* previous = m_pInterface;
            m_pInterface = pInterface;
            _AddRef();
            if (previous != nullptr) previous->Release();
        }
        return *this;
    }
    _com_ptr_t& operator=(const _com_ptr_t& cp) noexcept { return *this = cp.m_pInterface; }
    _com_ptr_t& operator=(_com_ptr_t&& cp) noexcept {
        if (this != &cp) {
            _Release();
            m_pInterface = std::exchange(cp.m_pInterface, nullptr);
        }
        return *this;
    }
    _com_ptr_t& operator=(std::nullptr_t) noexcept {
        _Release();
        return *this;
    }

    // As Windows's does with CLSCTX_ALL: creates for IUnknown, runs the
    // object, then asks it for this pointer's interface.
    HRESULT CreateInstance(REFCLSID rclsid, IUnknown* pOuter = nullptr, DWORD dwClsContext = CLSCTX_ALL) noexcept {
        _Release();
        HRESULT hr;
        if (dwClsContext & (CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)) {
            IUnknown* unknown = nullptr;
            hr = CoCreateInstance(rclsid, pOuter, dwClsContext, IID_IUnknown, reinterpret_cast<void**>(&unknown));
            if (SUCCEEDED(hr)) {
                hr = OleRun(unknown);
                if (SUCCEEDED(hr)) hr = unknown->QueryInterface(GetIID(), reinterpret_cast<void**>(&m_pInterface));
                unknown->Release();
            }
        } else {
            hr = CoCreateInstance(rclsid, pOuter, dwClsContext, GetIID(), reinterpret_cast<void**>(&m_pInterface));
        }
        if (FAILED(hr)) m_pInterface = nullptr;
        return hr;
    }

    void Attach(Interface* pInterface) noexcept {
        _Release();
        m_pInterface = pInterface;
    }
    void Attach(Interface* pInterface, bool fAddRef) noexcept {
        _Release();
        m_pInterface = pInterface;
        if (fAddRef) _AddRef();
    }
    Interface* Detach() noexcept { return std::exchange(m_pInterface, nullptr); }

    void AddRef() {
        if (m_pInterface == nullptr) _com_issue_error(E_POINTER);
        m_pInterface->AddRef();
    }
    void Release() {
        if (m_pInterface == nullptr) _com_issue_error(E_POINTER);
        std::exchange(m_pInterface, nullptr)->Release();
    }

    Interface* GetInterfacePtr() const noexcept { return m_pInterface; }
    Interface*& GetInterfacePtr() noexcept { return m_pInterface; }
    operator Interface*() const noexcept { return m_pInterface; }
    Interface& operator*() const {
        if (m_pInterface == nullptr) _com_issue_error(E_POINTER);
        return *m_pInterface;
    }
    Interface* operator->() const {
        if (m_pInterface == nullptr) _com_issue_error(E_POINTER);
        return m_pInterface;
    }
    // Releases what is held: the address is for an out parameter.
    Interface** operator&() noexcept {
        _Release();
        return &m_pInterface;
    }
    // Explicit here, so that a smart pointer passed to _variant_t picks the
    // interface pointer, not bool.
    explicit operator bool() const noexcept { return m_pInterface != nullptr; }
    bool operator!() const noexcept { return m_pInterface == nullptr; }

  private:
    void _AddRef() noexcept {
        if (m_pInterface != nullptr) m_pInterface->AddRef();
    }
    void _Release() noexcept {
        if (m_pInterface != nullptr) std::exchange(m_pInterface, nullptr)->Release();
    }

    Interface* m_pInterface = nullptr;
};

#define _COM_SMARTPTR_TYPEDEF(Interface, iid) typedef _com_ptr_t<_com_IIID<Interface, &iid>> Interface##Ptr
