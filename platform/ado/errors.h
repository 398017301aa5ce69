// Inside the ADO stand-in: how a failure inside an ADO object becomes the
// HRESULT of the call and the thread's error information.
#pragma once

#include <new>
#include <string>

#include "ado_provider.h"
#include "msado15.h"
#include "text.h"

namespace ado::detail {

constexpr HRESULT AdoHresult(ADODB::ErrorValueEnum code) {
    return static_cast<HRESULT>(0x800A0000UL | static_cast<unsigned long>(code));
}

// A failure of an ADO object itself (not of its provider).
struct AdoError {
    HRESULT hr;
    std::u16string description;
};

[[noreturn]] inline void Fail(ADODB::ErrorValueEnum code, std::u16string description) {
    throw AdoError{AdoHresult(code), std::move(description)};
}

// Out parameters must be given. Members are named by literal pointers, not
// views: a name's length is needed only when the call fails.
[[noreturn]] void FailNoPlaceForResult(const char16_t* member);
// The closed object's error; kept out of line, off the path of every read.
[[noreturn]] void FailClosed(const char16_t* member);

template <typename T>
void RequireOut(T* out, const char16_t* member) {
    if (out == nullptr) [[unlikely]]
        FailNoPlaceForResult(member);
}

// Set the thread's error information and give back hr.
HRESULT LeaveError(HRESULT hr, std::u16string_view description, REFIID iid, const char16_t* source) noexcept;
HRESULT LeaveUtf8Error(HRESULT hr, std::string_view description, REFIID iid, const char16_t* source) noexcept;
HRESULT LeaveComError(const _com_error& error, REFIID iid, const char16_t* source) noexcept;

// Runs one method of an ADO object: nothing it throws crosses COM, every
// failure leaves error information for the interface called.
template <typename Body>
HRESULT Guarded(REFIID iid, const char16_t* source, Body&& body) noexcept {
    try {
        body();
        return S_OK;
    } catch (const AdoError& error) {
        return LeaveError(error.hr, error.description, iid, source);
    } catch (const ProviderError& error) {
        return LeaveUtf8Error(FAILED(error.hr()) ? error.hr() : E_FAIL, error.what(), iid, source);
    } catch (const _com_error& error) {
        return LeaveComError(error, iid, source);
    } catch (const std::bad_alloc&) {
        return LeaveError(E_OUTOFMEMORY, u"out of memory", iid, source);
    } catch (const std::exception& error) {
        return LeaveUtf8Error(E_FAIL, error.what(), iid, source);
    } catch (...) {
        return LeaveError(E_FAIL, u"unknown failure", iid, source);
    }
}

}  // namespace ado::detail
