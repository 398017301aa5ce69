// Reading each token in one call, its text in place (MLGetTokenView).
#include "link_pair.h"

namespace {

std::string text_of(const MLTokenView& view) {
    return std::string(view.text, view.length);
}

void end_and_flush(MLINK link) {
    MLEndPacket(link);
    MLFlush(link);
}

TEST(LinkTokenView, GivesEveryKindOfTokenThenStopsAtTheEndOfThePacket) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    // Longer than a frame: it arrives in pieces, and the view waits for all of it.
    const std::string long_text(600'000, 'x');
    MLPutFunction(pair.connector, "List", 6);
    MLPutString(pair.connector, "text");
    MLPutSymbol(pair.connector, "Null");
    MLPutInteger(pair.connector, -7);
    MLPutDouble(pair.connector, 2.5);
    MLPutFunction(pair.connector, "Missing", 0);
    MLPutString(pair.connector, long_text.c_str());
    end_and_flush(pair.connector);

    ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    MLTokenView view{};
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKFUNC);
    EXPECT_EQ(view.count, 6);
    EXPECT_EQ(text_of(view), "List");
    ASSERT_EQ(MLGetType(pair.listener), MLTKSTR) << "a type asked first is the view's type";
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKSTR);
    EXPECT_EQ(text_of(view), "text");
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKSYM);
    EXPECT_EQ(text_of(view), "Null");
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKINT);
    EXPECT_EQ(view.integer, -7);
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKREAL);
    EXPECT_EQ(view.real, 2.5);
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKFUNC);
    EXPECT_EQ(view.count, 0);
    EXPECT_EQ(text_of(view), "Missing");
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKSTR);
    EXPECT_EQ(text_of(view), long_text);

    EXPECT_FALSE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(MLError(pair.listener), MLEGETENDPACKET);
}

TEST(LinkTokenView, TextKeepsEveryByteItWasSentWith) {
    // A string written in pieces may hold a NUL: the view has its length, no strlen cuts it.
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    const unsigned char bytes[] = {'a', 0, 'b'};
    ASSERT_TRUE(MLPutNext(pair.connector, MLTKSTR));
    ASSERT_TRUE(MLPut8BitCharacters(pair.connector, 0, bytes, 3));
    end_and_flush(pair.connector);

    ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    MLTokenView view{};
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKSTR);
    EXPECT_EQ(text_of(view), std::string("a\0b", 3));
}

TEST(LinkTokenView, ReaderInsideAnAbandonedPacketGetsTheAbandonError) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    MLPutFunction(pair.connector, "List", 100'000);
    for (int i = 0; i < 60'000; ++i) MLPutDouble(pair.connector, i);  // some of it is sent
    ASSERT_TRUE(VlnkAbandonPacket(pair.connector));
    MLPutSymbol(pair.connector, "$Failed");
    end_and_flush(pair.connector);

    ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    MLTokenView view{};
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKFUNC);
    int reals = 0;
    while (MLGetTokenView(pair.listener, &view)) {
        ASSERT_EQ(view.type, MLTKREAL);
        EXPECT_EQ(view.real, reals);
        ++reals;
    }
    EXPECT_GT(reals, 0);
    EXPECT_EQ(MLError(pair.listener), MLEABANDONED);
    ASSERT_TRUE(MLClearError(pair.listener));
    ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKSYM);
    EXPECT_EQ(text_of(view), "$Failed");
}

TEST(LinkTokenView, RefusesToReadOnALinkInError) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    MLPutString(pair.connector, "text");
    end_and_flush(pair.connector);
    ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    int i = 0;
    ASSERT_FALSE(MLGetInteger(pair.listener, &i));
    MLTokenView view{};
    EXPECT_FALSE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(MLError(pair.listener), MLEGSEQ) << "the first error stands";
    EXPECT_FALSE(MLGetTokenView(nullptr, &view));
}

}  // namespace
