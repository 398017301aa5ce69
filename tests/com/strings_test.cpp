// BSTR allocation and _bstr_t sharing, with every string freed again.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "com_standin.h"
#include "comdef.h"

namespace {

// Checks that BSTRs keep their length, content and terminator, and that _bstr_t shares, copies and
// frees them correctly. Each test notes the number of live strings first and expects the same
// number at the end, so a leak or a double free shows up in the count.
TEST(Bstr, KeepsItsLengthAndNulsInside) {
    const long before = com::LiveStringCount();
    // The length is passed explicitly, since a search for the terminator would stop after the a.
    // Three characters of two bytes each give the byte length of 6.
    BSTR text = SysAllocStringLen(u"a\0b", 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(SysStringByteLen(text), 6u);
    EXPECT_EQ(text[1], u'\0');
    EXPECT_EQ(text[3], u'\0');  // terminated as well
    EXPECT_EQ(com::LiveStringCount(), before + 1);
    SysFreeString(text);
    EXPECT_EQ(com::LiveStringCount(), before);

    BSTR zeros = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(std::u16string(zeros, 4), std::u16string(4, u'\0'));
    SysFreeString(zeros);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

// Freed strings come back for later ones of other lengths, on this thread or
// another: every string keeps its own length, text and terminator.
TEST(Bstr, ReusedBlocksHoldOnlyTheNewString) {
    const long before = com::LiveStringCount();
    auto make = [](std::size_t length, char16_t fill) {
        return SysAllocStringLen(std::u16string(length, fill).c_str(), static_cast<UINT>(length));
    };
    auto holds = [](BSTR text, std::size_t length, char16_t fill) {
        return text != nullptr && SysStringLen(text) == length &&
               std::u16string(text, length) == std::u16string(length, fill) && text[length] == u'\0';
    };
    // Lengths 0 to 300 make 301 strings, enough to cover blocks of many sizes, and all are freed
    // on another thread before the rounds begin.
    std::vector<BSTR> strings;
    for (std::size_t length = 0; length <= 300; ++length) strings.push_back(make(length, u'x'));
    std::thread([&] {  // freed where they were not made
        for (BSTR text : strings) SysFreeString(text);
    })
        .join();
    for (int round = 0; round < 3; ++round) {
        strings.clear();
        // The count runs down from 300 to 0, so string i has length 300 - i. Testing before the
        // decrement ends the loop at 0 without relying on a negative unsigned value. The order is
        // the reverse of the first batch and the letter changes each round, so leftovers would be
        // noticed.
        for (std::size_t length = 300 + 1; length-- > 0;) strings.push_back(make(length, u'a' + round));
        for (std::size_t i = 0; i < strings.size(); ++i)
            EXPECT_TRUE(holds(strings[i], 300 - i, u'a' + round)) << 300 - i;
        for (BSTR text : strings) SysFreeString(text);
    }
    BSTR zeros = SysAllocStringLen(nullptr, 40);  // a reused block is cleared like a new one
    EXPECT_TRUE(holds(zeros, 40, u'\0'));
    SysFreeString(zeros);
    EXPECT_EQ(com::LiveStringCount(), before);
}

TEST(Bstr, FailedAllocationGivesNullAndBstrTRaisesOutOfMemory) {
    const long before = com::LiveStringCount();
    com::FailStringAllocationsAfter(0);
    EXPECT_EQ(SysAllocString(u"x"), nullptr);
    try {
        _bstr_t text(u"x");
        ADD_FAILURE() << "no error raised";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_OUTOFMEMORY);
        EXPECT_EQ(e.Description().length(), 0u);
    }
    // One allocation may still succeed: the first string is made, the second raises the error.
    com::FailStringAllocationsAfter(1);
    EXPECT_NE(BSTR(_bstr_t(u"first")), nullptr);
    EXPECT_THROW(_bstr_t(u"second"), _com_error);
    // The limit is global and would make strings fail in later tests if it stayed.
    com::FailStringAllocationsAfter(-1);
    EXPECT_EQ(com::LiveStringCount(), before);
}

TEST(BstrT, CopiesShareOneStringAndFreeItOnce) {
    const long before = com::LiveStringCount();
    {
        _bstr_t a(u"shared");
        _bstr_t b = a;
        _bstr_t c;
        c = b;
        // Equal addresses show that assignment, like copying, shares the string, so three objects
        // account for one live string.
        EXPECT_EQ(static_cast<const OLECHAR*>(a), static_cast<const OLECHAR*>(c));
        EXPECT_EQ(com::LiveStringCount(), before + 1);
        // Detaching from a shared string copies it: the others keep theirs.
        BSTR taken = b.Detach();
        EXPECT_EQ(std::u16string(taken), u"shared");
        EXPECT_EQ(std::u16string(static_cast<const OLECHAR*>(a)), u"shared");
        SysFreeString(taken);
        // After Detach, b holds nothing, while a and c still share the original.
        EXPECT_TRUE(!b);
        EXPECT_TRUE(a == _bstr_t(u"shared"));
        EXPECT_EQ((a + _bstr_t(u"!")).length(), 7u);
    }
    EXPECT_EQ(com::LiveStringCount(), before);
}

TEST(BstrT, EmptyHoldsNoStringAndAttachTakesOwnership) {
    const long before = com::LiveStringCount();
    _bstr_t empty;
    EXPECT_EQ(static_cast<const OLECHAR*>(empty), nullptr);
    EXPECT_EQ(empty.length(), 0u);
    {
        // With false the object takes over the given string without copying it, so the count rises
        // by one and not by two.
        _bstr_t owner(SysAllocString(u"mine"), false);
        EXPECT_EQ(com::LiveStringCount(), before + 1);
        // GetAddress frees the held string and gives an empty slot to fill. What is stored there
        // belongs to owner, which frees it at the end of the block.
        BSTR* slot = owner.GetAddress();
        EXPECT_EQ(*slot, nullptr);
        *slot = SysAllocString(u"out parameter");
        EXPECT_EQ(owner.length(), 13u);
    }
    EXPECT_EQ(com::LiveStringCount(), before);
}

}  // namespace
