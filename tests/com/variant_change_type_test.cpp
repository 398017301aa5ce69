// VariantChangeType to VT_BSTR, as Windows writes values for the invariant locale.
#include <gtest/gtest.h>

#include <string>

#include "com_standin.h"
#include "comdef.h"

namespace {

// Zeroed whole: clang 14 returns a variant whose value was written narrower
// than 8 bytes into never-written bytes without the value.
VARIANT Of(VARTYPE vt) {
    VARIANT v{};
    VariantInit(&v);
    // The payload stays zero here, which already makes a finished variant for VT_EMPTY and
    // VT_NULL. The typed helpers below then fill the one union member that matches their tag; a
    // member of another width would leave the value half written.
    v.vt = vt;
    return v;
}
VARIANT I1(CHAR x) {
    VARIANT v = Of(VT_I1);
    v.cVal = x;
    return v;
}
VARIANT UI1(BYTE x) {
    VARIANT v = Of(VT_UI1);
    v.bVal = x;
    return v;
}
VARIANT I2(SHORT x) {
    VARIANT v = Of(VT_I2);
    v.iVal = x;
    return v;
}
VARIANT UI2(USHORT x) {
    VARIANT v = Of(VT_UI2);
    v.uiVal = x;
    return v;
}
VARIANT I4(LONG x) {
    VARIANT v = Of(VT_I4);
    v.lVal = x;
    return v;
}
VARIANT UI4(ULONG x) {
    VARIANT v = Of(VT_UI4);
    v.ulVal = x;
    return v;
}
VARIANT I8(LONGLONG x) {
    VARIANT v = Of(VT_I8);
    v.llVal = x;
    return v;
}
VARIANT UI8(ULONGLONG x) {
    VARIANT v = Of(VT_UI8);
    v.ullVal = x;
    return v;
}
VARIANT Int(INT x) {
    VARIANT v = Of(VT_INT);
    v.intVal = x;
    return v;
}
VARIANT R4(float x) {
    VARIANT v = Of(VT_R4);
    v.fltVal = x;
    return v;
}
VARIANT R8(double x) {
    VARIANT v = Of(VT_R8);
    v.dblVal = x;
    return v;
}
VARIANT Cy(LONGLONG x) {
    VARIANT v = Of(VT_CY);
    // Currency is a whole number of ten-thousandths, so 15000 stands for 1.5 and -12345678 for
    // -1234.5678.
    v.cyVal.int64 = x;
    return v;
}
// An automation date counts days from 30 December 1899, with the time of day as the fraction:
// 43831 is 1 January 2020, and 0.75 on its own is 18:00.
VARIANT Date(double x) {
    VARIANT v = Of(VT_DATE);
    v.date = x;
    return v;
}
VARIANT Bool(bool x) {
    VARIANT v = Of(VT_BOOL);
    // VARIANT_TRUE is -1, not 1, which is why the BoolTrue case expects the text "-1" when no flag
    // is given.
    v.boolVal = x ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
// The value is (hi * 2^64 + lo) / 10^scale, negated on request. Dec(2, true, 0, 12345) is -123.45,
// and Dec(0, false, 1, 0) is 2^64, a number too big for lo alone.
VARIANT Dec(BYTE scale, bool negative, ULONG hi, ULONGLONG lo) {
    VARIANT v;
    VariantInit(&v);
    v.decVal.scale = scale;
    v.decVal.sign = negative ? DECIMAL_NEG : 0;
    v.decVal.Hi32 = hi;
    v.decVal.Lo64 = lo;
    // A decimal overlays the whole variant, and its reserved first word shares storage with vt, so
    // the tag goes in after the decimal's fields.
    v.vt = VT_DECIMAL;
    return v;
}

// One conversion and the text it must give. The name becomes part of the test's name, so it has to
// be unique in the list and made of letters and digits. The expected text ends at its first NUL.
struct TextCase {
    const char* name;
    VARIANT value;
    USHORT flags;
    const char16_t* text;
};

// GoogleTest finds this by argument type and uses it in its messages; without it a failing case
// would be shown as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class ToText : public testing::TestWithParam<TextCase> {};

TEST_P(ToText, WritesTheValueAsWindowsDoes) {
    // Taken before any conversion, so the comparison at the end shows whether the result string
    // was released exactly once.
    const long strings = com::LiveStringCount();
    {
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(VariantChangeType(&result, &GetParam().value, GetParam().flags, VT_BSTR), S_OK);
        ASSERT_EQ(result.vt, VT_BSTR);
        // The length comes from the string's own stored length, not from a terminator, so a wrong
        // count or a stray NUL shows up as a mismatch.
        EXPECT_EQ(std::u16string(result.bstrVal, SysStringLen(result.bstrVal)), GetParam().text);
        VariantClear(&result);
    }
    EXPECT_EQ(com::LiveStringCount(), strings);
}

// Doubles are written with 15 significant digits and floats with 7, so 2.0 / 3 ends in a rounded
// 7. A date without a time part prints the date alone, and day 0 prints the time alone. Before day
// 0 the whole part counts back while the fraction still runs forward: -1.25 is one day back, 29
// December, at 06:00. The smallest integers are spelled as "-max - 1" because the positive literal
// would not fit the type.
INSTANTIATE_TEST_SUITE_P(
    EveryValueType, ToText,
    testing::Values(
        TextCase{"Empty", Of(VT_EMPTY), 0, u""}, TextCase{"I1", I1(-128), 0, u"-128"},
        TextCase{"UI1", UI1(255), 0, u"255"}, TextCase{"I2", I2(-32768), 0, u"-32768"},
        TextCase{"UI2", UI2(65535), 0, u"65535"}, TextCase{"I4", I4(-2147483647 - 1), 0, u"-2147483648"},
        TextCase{"UI4", UI4(4294967295u), 0, u"4294967295"},
        TextCase{"I8", I8(-9223372036854775807LL - 1), 0, u"-9223372036854775808"},
        TextCase{"UI8", UI8(18446744073709551615ULL), 0, u"18446744073709551615"}, TextCase{"Int", Int(42), 0, u"42"},
        TextCase{"R8Whole", R8(7), 0, u"7"}, TextCase{"R8Fraction", R8(0.1), 0, u"0.1"},
        TextCase{"R8FifteenDigits", R8(1.0 / 3), 0, u"0.333333333333333"},
        TextCase{"R8Rounded", R8(2.0 / 3), 0, u"0.666666666666667"}, TextCase{"R8Large", R8(1e20), 0, u"1E+20"},
        TextCase{"R8Small", R8(1.5e-7), 0, u"1.5E-07"}, TextCase{"R8NegativeZero", R8(-0.0), 0, u"0"},
        TextCase{"R8Negative", R8(-1234.5), 0, u"-1234.5"}, TextCase{"R4SevenDigits", R4(0.1f), 0, u"0.1"},
        TextCase{"R4Third", R4(1.0f / 3), 0, u"0.3333333"}, TextCase{"CyFraction", Cy(15000), 0, u"1.5"},
        TextCase{"CyAllDecimals", Cy(-12345678), 0, u"-1234.5678"}, TextCase{"CyWhole", Cy(120000), 0, u"12"},
        TextCase{"DecimalScaled", Dec(2, true, 0, 12345), 0, u"-123.45"},
        TextCase{"DecimalTrailingZeros", Dec(3, false, 0, 1500), 0, u"1.5"},
        TextCase{"DecimalHigh", Dec(0, false, 1, 0), 0, u"18446744073709551616"},
        TextCase{"DateOnly", Date(43831), 0, u"01/01/2020"},
        TextCase{"DateAndTime", Date(43831.5 + 1.0 / 86400), 0, u"01/01/2020 12:00:01"},
        TextCase{"TimeOnly", Date(0.75), 0, u"18:00:00"}, TextCase{"Midnight1899", Date(0), 0, u"00:00:00"},
        TextCase{"BeforeEpoch", Date(-1.25), 0, u"12/29/1899 06:00:00"},
        TextCase{"LeapDay", Date(36585), 0, u"02/29/2000"}, TextCase{"FirstDay", Date(-657434), 0, u"01/01/0100"},
        TextCase{"LastDay", Date(2958465), 0, u"12/31/9999"}, TextCase{"BoolTrue", Bool(true), 0, u"-1"},
        TextCase{"BoolFalse", Bool(false), 0, u"0"}, TextCase{"AlphaBoolTrue", Bool(true), VARIANT_ALPHABOOL, u"True"},
        TextCase{"AlphaBoolFalse", Bool(false), VARIANT_ALPHABOOL, u"False"}),
    [](const testing::TestParamInfo<TextCase>& testCase) { return std::string(testCase.param.name); });

TEST(ChangeType, FailsWhereNoConversionExists) {
    struct Case {
        VARIANT value;
        HRESULT hr;
    };
    VARIANT error = Of(VT_ERROR);
    error.scode = E_FAIL;
    VARIANT object = Of(VT_UNKNOWN);
    // With a null pointer there is no reference to give back, so the refusal can only come from
    // the type.
    object.punkVal = nullptr;
    VARIANT bad = Of(15);
    // 3e6 days lies past 2958465, the last day of the year 9999, so the type is convertible but
    // the value is not. That is why this row expects a different error from its neighbours.
    const Case cases[] = {{Of(VT_NULL), DISP_E_TYPEMISMATCH},
                          {error, DISP_E_TYPEMISMATCH},
                          {object, DISP_E_TYPEMISMATCH},
                          {Date(3e6), E_INVALIDARG},
                          {bad, DISP_E_BADVARTYPE}};
    for (const Case& c : cases) {
        // An integer owns nothing, so the destination needs no clearing afterwards, and its tag
        // tells at once whether a failed call wrote to it.
        VARIANT result = I4(5);
        EXPECT_EQ(VariantChangeType(&result, &c.value, 0, VT_BSTR), c.hr) << "vt " << c.value.vt;
        EXPECT_EQ(result.vt, VT_I4) << "a failed conversion leaves the destination alone";
    }
}

TEST(ChangeType, ConvertsInPlaceAndThroughReferences) {
    const long strings = com::LiveStringCount();
    VARIANT value = R8(2.5);
    // Source and destination are the same variant, so the number has to be read before the string
    // replaces it.
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(value.bstrVal), u"2.5");
    // Now the source string is also the one the destination must give up. Freeing it before it is
    // read would lose the text, and forgetting it would show in the string count at the end.
    ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_BSTR), S_OK);  // text to text
    EXPECT_EQ(std::u16string(value.bstrVal), u"2.5");
    VariantClear(&value);

    LONG target = 99;
    VARIANT reference = Of(VT_BYREF | VT_I4);
    // The variant holds only the address of target, which must outlive it. The conversion reads 99
    // through the pointer, and reference itself owns nothing to clear.
    reference.byref = &target;
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(VariantChangeType(&result, &reference, 0, VT_BSTR), S_OK);
    EXPECT_EQ(std::u16string(result.bstrVal), u"99");
    VariantClear(&result);

    _variant_t wrapped(7L);
    // The temporary _bstr_t lives until the end of this statement, long enough for the
    // std::u16string to copy its characters.
    EXPECT_EQ(std::u16string(static_cast<const OLECHAR*>(_bstr_t(wrapped))), u"7");
    wrapped.ChangeType(VT_BSTR);
    EXPECT_EQ(wrapped.vt, VT_BSTR);
    // The wrapper turns the failed HRESULT into an exception, where the plain function would
    // return it.
    EXPECT_THROW(_variant_t(_variant_t(Of(VT_NULL))).ChangeType(VT_BSTR), _com_error);
    // The wrapper's destructor would run only after the count below is compared, so its string is
    // released by hand first.
    wrapped.Clear();
    EXPECT_EQ(com::LiveStringCount(), strings);
}

}  // namespace
