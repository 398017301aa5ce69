// An answer abandoned after part of it went out, with the tail of a text in the
// buffer: the reader gets the abandon error, then the next packet.
#include <gtest/gtest.h>

#include "link_pair.h"

namespace {

TEST(AbandonAfterPartlySent, TextTailLeftInTheBufferLeavesTheLinkReadable) {
    for (std::size_t shift = 0; shift < 9; ++shift) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        LinkPair pair;
        ASSERT_TRUE(pair.ok());
        MLPutFunction(pair.connector, "List", 100'000);
        // Texts straddle the flushes: the last one's tail stays in the buffer.
        const std::string text(1000 + shift * 37, 'x');
        for (int i = 0; i < 600; ++i) MLPutString(pair.connector, text.c_str());
        ASSERT_TRUE(VlnkAbandonPacket(pair.connector));
        MLPutSymbol(pair.connector, "$Failed");
        MLEndPacket(pair.connector);
        MLFlush(pair.connector);
        // Closed, so that a torn stream ends in an error rather than a wait.
        MLClose(pair.connector);
        pair.connector = nullptr;

        ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
        long count = 0;
        ASSERT_TRUE(MLCheckFunction(pair.listener, "List", &count));
        const char* got = nullptr;
        while (MLGetString(pair.listener, &got)) MLDisownString(pair.listener, got);
        ASSERT_EQ(MLError(pair.listener), MLEABANDONED) << MLErrorMessage(pair.listener);
        ASSERT_TRUE(MLClearError(pair.listener));
        ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
        const char* symbol = nullptr;
        ASSERT_TRUE(MLGetSymbol(pair.listener, &symbol));
        EXPECT_STREQ(symbol, "$Failed");
        MLDisownSymbol(pair.listener, symbol);
    }
}

}  // namespace
