// Error information: per thread, handed over once, and carried into _com_error
// only from an object that says it leaves it.
#include <gtest/gtest.h>

#include <thread>

#include "com_object.h"
#include "com_standin.h"
#include "comdef.h"

namespace {

// Checks how error information is left, fetched and turned into a _com_error. MakeError builds an
// error object and returns it with one reference, which the caller must release. Tests leave such
// an object with SetErrorInfo, then fetch it directly or raise an error through
// _com_issue_errorex. Reporter stands for an object that vouches for one interface only, and the
// fixture checks that no object or string outlives a test.
IErrorInfo* MakeError(const char16_t* description) {
    ICreateErrorInfo* create = nullptr;
    EXPECT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetSource(const_cast<LPOLESTR>(u"Test.Source"));
    IErrorInfo* info = nullptr;
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    create->Release();
    return info;
}

struct ISample : IUnknown {};
struct IOther : IUnknown {};
}  // namespace
VELDRIN_UUID(ISample, "0A1B2C3D-0000-4000-8000-000000000001");
VELDRIN_UUID(IOther, "0A1B2C3D-0000-4000-8000-000000000002");
namespace {

// Says it leaves error information for ISample only.
class Reporter final : public com::Object<ISample, ISupportErrorInfo> {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == __uuidof(ISample)) return Give(static_cast<ISample*>(this), ppv);
        if (riid == IID_ISupportErrorInfo) return Give(static_cast<ISupportErrorInfo*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
        return riid == __uuidof(ISample) ? S_OK : S_FALSE;
    }
};

class ErrorInfoTest : public testing::Test {
  protected:
    void SetUp() override {
        objects_ = com::LiveObjectCount();
        strings_ = com::LiveStringCount();
    }
    void TearDown() override {
        // The thread's slot holds a reference of its own, so it is emptied before counting;
        // otherwise an error left there would look like a leak.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(com::LiveObjectCount(), objects_) << "an object of the test is still alive";
        EXPECT_EQ(com::LiveStringCount(), strings_) << "a string of the test is still alive";
    }
    long objects_ = 0, strings_ = 0;
};

TEST_F(ErrorInfoTest, GetErrorInfoHandsTheObjectOverOnce) {
    IErrorInfo* set = MakeError(u"first");
    ASSERT_EQ(SetErrorInfo(0, set), S_OK);
    // SetErrorInfo took its own reference, so the object lives on in the slot after this release.
    set->Release();
    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    EXPECT_EQ(got, set);
    got->Release();
    // Fetching emptied the slot. The second call returns S_FALSE and also overwrites the old
    // pointer still in got with null.
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);
}

TEST_F(ErrorInfoTest, EachThreadHasItsOwn) {
    IErrorInfo* set = MakeError(u"main thread");
    SetErrorInfo(0, set);
    set->Release();
    // Starts as S_OK, a value the test rejects, so the check only passes if the thread really
    // stored S_FALSE.
    HRESULT seenElsewhere = S_OK;
    std::thread([&] {
        IErrorInfo* other = nullptr;
        seenElsewhere = GetErrorInfo(0, &other);
        // Left in the slot when the thread ends and never fetched; the counts in TearDown show
        // that it is freed with the thread.
        IErrorInfo* left = MakeError(u"left behind by a thread that ends");
        SetErrorInfo(0, left);
        left->Release();
    }).join();
    EXPECT_EQ(seenElsewhere, S_FALSE);
    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    got->Release();
}

TEST_F(ErrorInfoTest, IssueErrorExCarriesTheDescriptionOnlyWhereSupported) {
    Reporter* reporter = new Reporter;
    struct Case {
        const IID* iid;
        bool carried;
    };
    // Same object, same error left behind, only the interface differs: Reporter answers S_OK for
    // ISample and S_FALSE for IOther, so the second error carries no description.
    for (const Case c : {Case{&__uuidof(ISample), true}, Case{&__uuidof(IOther), false}}) {
        IErrorInfo* left = MakeError(u"page 3 of \"x\\y\": bad");
        SetErrorInfo(0, left);
        left->Release();
        try {
            _com_issue_errorex(E_FAIL, static_cast<ISample*>(reporter), *c.iid);
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_FAIL);
            if (c.carried) {
                EXPECT_EQ(std::u16string(static_cast<const OLECHAR*>(e.Description())), u"page 3 of \"x\\y\": bad");
                EXPECT_EQ(std::u16string(static_cast<const OLECHAR*>(e.Source())), u"Test.Source");
                _com_error copy = e;  // copies share the error object
                // ErrorInfo returns an added reference, which the caller has to release; the copy
                // and the original keep theirs.
                IErrorInfo* info = copy.ErrorInfo();
                EXPECT_NE(info, nullptr);
                info->Release();
            } else {
                EXPECT_EQ(e.ErrorInfo(), nullptr);
                EXPECT_EQ(e.Description().length(), 0u);
            }
        }
        // Empties the slot whichever way the pass went, so an error not picked up cannot reach the
        // next one.
        SetErrorInfo(0, nullptr);
    }
    reporter->Release();
}

TEST_F(ErrorInfoTest, NoObjectMeansNoErrorInformation) {
    IErrorInfo* left = MakeError(u"stale");
    SetErrorInfo(0, left);
    left->Release();
    try {
        // Without an object nobody can vouch for the information in the slot, so the stale error
        // must not be attached. The message then falls back to the code, 0x80004003 for E_POINTER.
        _com_issue_errorex(E_POINTER, nullptr, __uuidof(ISample));
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
        EXPECT_EQ(e.ErrorInfo(), nullptr);
        EXPECT_STREQ(e.ErrorMessage(), "Unknown error 0x80004003");
    }
}

}  // namespace
