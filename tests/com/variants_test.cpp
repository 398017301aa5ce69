// VARIANT lifetime: copies and clears keep strings and references balanced.
#include <gtest/gtest.h>

#include "com_object.h"
#include "com_standin.h"
#include "comdef.h"

namespace {

// Pins down who owns the strings and object references held in a VARIANT or a _variant_t. The two
// lifetime tests note the live string and object counts, copy, move and clear variants in an inner
// block, and expect both counts back at the end. Counted is a bare COM object for them to hold; it
// answers for IUnknown alone and leaves the counting to its base. A further test covers type tags
// that must be refused.
class Counted final : public com::Object<IUnknown> {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown) return Give(static_cast<IUnknown*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
};

TEST(Variant, CopyDuplicatesStringsAndAddsReferences) {
    const long strings = com::LiveStringCount(), objects = com::LiveObjectCount();
    IUnknown* object = new Counted;
    {
        VARIANT text, copy, unknown, copied;
        VariantInit(&text);
        VariantInit(&copy);
        VariantInit(&unknown);
        VariantInit(&copied);
        text.vt = VT_BSTR;
        // The NUL in the middle makes the copy prove that it goes by the stored length: one that
        // stopped at a terminator would have length 1, not 3.
        text.bstrVal = SysAllocStringLen(u"x\0y", 3);
        ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
        EXPECT_NE(copy.bstrVal, text.bstrVal);
        EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);
        EXPECT_EQ(com::LiveStringCount(), strings + 2);

        unknown.vt = VT_UNKNOWN;
        unknown.punkVal = object;
        // Assigning the pointer takes no reference, yet clearing the variant will release one, so
        // the variant's share is added by hand.
        object->AddRef();
        ASSERT_EQ(VariantCopy(&copied, &unknown), S_OK);
        EXPECT_EQ(object->AddRef(), 4u);  // ours, two variants, this call
        object->Release();
        // Copying over a variant clears what it held first.
        ASSERT_EQ(VariantCopy(&copied, &text), S_OK);
        // The three strings are those of text, copy and now copied, whose object reference was
        // dropped to make room.
        EXPECT_EQ(com::LiveStringCount(), strings + 3);
        for (VARIANT* v : {&text, &copy, &unknown, &copied}) EXPECT_EQ(VariantClear(v), S_OK);
        EXPECT_EQ(text.vt, VT_EMPTY);
    }
    // Gives back the reference from new, the last one left once the variants are cleared.
    object->Release();
    EXPECT_EQ(com::LiveStringCount(), strings);
    EXPECT_EQ(com::LiveObjectCount(), objects);
}

TEST(Variant, RejectsTypesItCannotHold) {
    VARIANT odd;
    VariantInit(&odd);
    odd.vt = 15;  // no such type
    EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
    VARIANT target;
    VariantInit(&target);
    EXPECT_EQ(VariantCopy(&target, &odd), DISP_E_BADVARTYPE);
    odd.vt = VT_ARRAY | VT_I4;
    EXPECT_EQ(VariantClear(&odd), DISP_E_BADVARTYPE);
}

TEST(VariantT, HoldsWhatItsConstructorsSayAndReleasesIt) {
    const long strings = com::LiveStringCount(), objects = com::LiveObjectCount();
    {
        struct Case {
            _variant_t value;
            VARTYPE vt;
        };
        // No Release follows for this object: passing false below makes the _variant_t take over
        // the reference from new instead of adding its own.
        IUnknown* object = new Counted;
        const Case cases[] = {
            {_variant_t(short(3)), VT_I2},
            {_variant_t(7L), VT_I4},
            {_variant_t(7), VT_INT},
            {_variant_t(2.5), VT_R8},
            {_variant_t(2.5, VT_DATE), VT_DATE},
            {_variant_t(true), VT_BOOL},
            {_variant_t(u"text"), VT_BSTR},
            {_variant_t(object, false), VT_UNKNOWN},
            {_variant_t(short(1), VT_BOOL), VT_BOOL},
        };
        for (const Case& c : cases) EXPECT_EQ(c.value.vt, c.vt);
        // Index 5 is the entry built from true, so adding a row above it means changing this
        // number.
        EXPECT_EQ(cases[5].value.boolVal, VARIANT_TRUE);

        _variant_t moved = _variant_t(u"moved");
        _variant_t copy = moved;
        // One string each for the "text" entry in cases, for moved and for copy; a shared string
        // would give only two.
        EXPECT_EQ(com::LiveStringCount(), strings + 3);
        // Detach hands the string over and leaves copy empty, so the plain VARIANT must be cleared
        // by hand; it has no destructor to do it.
        VARIANT detached = copy.Detach();
        EXPECT_EQ(copy.vt, VT_EMPTY);
        VariantClear(&detached);
        EXPECT_THROW(_variant_t(1L << 40), _com_error);  // a LONG cannot hold it
    }
    EXPECT_EQ(com::LiveStringCount(), strings);
    EXPECT_EQ(com::LiveObjectCount(), objects);
}

}  // namespace
