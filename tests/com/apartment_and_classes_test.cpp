// Entering COM, the class table, and _com_ptr_t's creation and references.
#include <gtest/gtest.h>

#include "com_object.h"
#include "com_standin.h"
#include "comdef.h"

namespace {

// Enters and leaves COM, creates a small test object through the class table and follows the calls
// that creation makes. CreateWidget and Widget::QueryInterface write to the shared steps list,
// which the ClassTable fixture clears before each test. The fixture also enters COM, registers the
// class and, after leaving COM, checks that every object made by the test is gone.
struct IWidget : IUnknown {
    virtual int Poke() = 0;
};
}  // namespace
VELDRIN_UUID(IWidget, "5C0E0D2B-1111-4A2A-9B9B-00000000A001");
namespace {
_COM_SMARTPTR_TYPEDEF(IWidget, __uuidof(IWidget));
constexpr CLSID kWidgetClass = com::detail::ParseGuid("5C0E0D2B-1111-4A2A-9B9B-00000000C001");

std::vector<const char*> steps;

class Widget final : public com::Object<IWidget> {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        steps.push_back(riid == IID_IUnknown        ? "query IUnknown"
                        : riid == __uuidof(IWidget) ? "query IWidget"
                                                    : "query other");
        if (riid == IID_IUnknown || riid == __uuidof(IWidget)) return Give(static_cast<IWidget*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    int Poke() override { return 42; }
};

// A new Widget starts with one reference, owned by this function. QueryInterface adds the
// caller's, then Release gives up the first; if the query failed, that Release destroys the
// widget.
HRESULT CreateWidget(REFIID riid, void** ppv) {
    steps.push_back("create");
    Widget* widget = new Widget;
    HRESULT hr = widget->QueryInterface(riid, ppv);
    widget->Release();
    return hr;
}

class ClassTable : public testing::Test {
  protected:
    void SetUp() override {
        // S_OK, not S_FALSE, is required: the thread must not still be inside COM from an earlier
        // test.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        com::RegisterClass(kWidgetClass, CreateWidget);
        steps.clear();
        objects_ = com::LiveObjectCount();
    }
    void TearDown() override {
        CoUninitialize();
        EXPECT_EQ(com::LiveObjectCount(), objects_);
    }
    long objects_ = 0;
};

TEST(Apartment, CountsEntriesAndKeepsItsModel) {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
    // Two entries succeeded, since S_FALSE also counts as one. The refused change of model does
    // not count, so two calls to CoUninitialize balance everything.
    CoUninitialize();
    IUnknown* object = nullptr;
    // Only the fixture registers the class, so it may be unknown here. The test therefore rules
    // out just the one error that would mean COM was already left.
    EXPECT_NE(CoCreateInstance(kWidgetClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CO_E_NOTINITIALIZED)
        << "still inside after one of two entries is left";
    if (object) object->Release();
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(kWidgetClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
}

TEST_F(ClassTable, CreateInstanceAsksForIUnknownThenTheInterface) {
    IWidgetPtr widget;
    ASSERT_EQ(widget.CreateInstance(kWidgetClass), S_OK);
    EXPECT_EQ(widget->Poke(), 42);
    EXPECT_EQ((std::vector<std::string>(steps.begin(), steps.end())),
              (std::vector<std::string>{"create", "query IUnknown", "query IWidget"}));
    IWidgetPtr second = widget;
    // The copy holds its own reference, so dropping the first pointer must not destroy the widget.
    widget = nullptr;
    EXPECT_EQ(second->Poke(), 42);
}

TEST_F(ClassTable, RefusesWhatItCannotMake) {
    // A value that is not null shows that a failed creation clears the out pointer.
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    const CLSID unknownClass = com::detail::ParseGuid("5C0E0D2B-1111-4A2A-9B9B-00000000C0FF");
    EXPECT_EQ(CoCreateInstance(unknownClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // Made directly with new, so the test owns its single reference and releases it at the end.
    IWidget* outer = new Widget;
    EXPECT_EQ(CoCreateInstance(kWidgetClass, outer, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(
        CoCreateInstance(kWidgetClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
        REGDB_E_CLASSNOTREG);
    IWidgetPtr widget;
    EXPECT_EQ(widget.CreateInstance(unknownClass), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(widget);
    outer->Release();
}

TEST_F(ClassTable, EmptyPointerRaisesEPointer) {
    IWidgetPtr empty;
    try {
        // The arrow operator raises the error before Poke could be reached through a null pointer.
        empty->Poke();
        ADD_FAILURE() << "no error raised";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
        EXPECT_EQ(e.ErrorInfo(), nullptr);
    }
}

}  // namespace
