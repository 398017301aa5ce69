// Reading the wrong thing, and the lifetime of texts handed out.
#include "link_pair.h"

namespace {

TEST(LinkReads, ReadOfAnotherKindFailsLeavesTheItemAndClears) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    MLPutString(pair.connector, "text");
    MLEndPacket(pair.connector);
    MLFlush(pair.connector);
    ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    int i = 0;
    EXPECT_FALSE(MLGetInteger(pair.listener, &i));
    EXPECT_EQ(MLError(pair.listener), MLEGSEQ);
    EXPECT_NE(std::string(MLErrorMessage(pair.listener)).find("expected an integer"), std::string::npos);
    EXPECT_FALSE(MLGetType(pair.listener)) << "an unclear link refuses to read";
    ASSERT_TRUE(MLClearError(pair.listener));
    long n = 0;
    EXPECT_FALSE(MLCheckFunction(pair.listener, "List", &n));
    EXPECT_EQ(MLError(pair.listener), MLEOK) << "a failed check is no error";
    const char* s = nullptr;
    ASSERT_TRUE(MLGetString(pair.listener, &s));
    EXPECT_STREQ(s, "text");
    MLDisownString(pair.listener, s);
    EXPECT_FALSE(MLGetInteger(pair.listener, &i));
    EXPECT_EQ(MLError(pair.listener), MLEGETENDPACKET);
}

TEST(LinkReads, TextStaysValidAcrossNewPacketAndWritesUntilDisowned) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    MLPutFunction(pair.connector, "CallPacket", 2);
    MLPutString(pair.connector, "C:\\data\\cars.sas7bdat");
    MLPutString(pair.connector, "rest");
    MLEndPacket(pair.connector);
    for (int i = 0; i < 3; ++i) {
        MLPutString(pair.connector, std::string(30'000, 'n').c_str());  // more reading after
        MLEndPacket(pair.connector);
    }
    MLFlush(pair.connector);
    ASSERT_EQ(MLNextPacket(pair.listener), CALLPKT);
    const char* path = nullptr;
    ASSERT_TRUE(MLGetString(pair.listener, &path));
    ASSERT_TRUE(MLNewPacket(pair.listener));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
        ASSERT_TRUE(MLNewPacket(pair.listener));
    }
    for (int i = 0; i < 10'000; ++i) MLPutDouble(pair.listener, i);
    MLEndPacket(pair.listener);
    MLFlush(pair.listener);
    EXPECT_STREQ(path, "C:\\data\\cars.sas7bdat");
    MLDisownString(pair.listener, path);
}

TEST(LinkReads, HeldTextSurvivesLaterTextsOfEveryLength) {
    // Disowned buffers are reused: one still held must never be handed out again.
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    const std::vector<std::string> texts = {"first", std::string(200, 'a'),     "",    std::string(5000, 'b'),
                                            "c",     std::string(100'000, 'd'), "last"};
    MLPutString(pair.connector, "held");
    for (const std::string& text : texts) MLPutString(pair.connector, text.c_str());
    MLEndPacket(pair.connector);
    MLFlush(pair.connector);
    ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    const char* held = nullptr;
    ASSERT_TRUE(MLGetString(pair.listener, &held));
    const char* previous = nullptr;
    for (const std::string& text : texts) {
        ASSERT_EQ(MLGetType(pair.listener), MLTKSTR);
        const char* got = nullptr;
        ASSERT_TRUE(MLGetString(pair.listener, &got));
        EXPECT_EQ(got, text);
        EXPECT_NE(got, held);
        if (previous) MLDisownString(pair.listener, previous);
        previous = got;
    }
    MLDisownString(pair.listener, previous);
    EXPECT_STREQ(held, "held");
    MLDisownString(pair.listener, held);
}

}  // namespace
