// Strings written in pieces, expressions transferred, packets abandoned.
#include <string>
#include <vector>

#include "link_pair.h"

namespace {

std::string read_string(MLINK link) {
    const char* s = nullptr;
    if (!MLGetString(link, &s)) return "<error: " + std::string(MLErrorMessage(link)) + ">";
    std::string copy = s;
    MLDisownString(link, s);
    return copy;
}

void end_and_flush(MLINK link) {
    MLEndPacket(link);
    MLFlush(link);
}

TEST(LinkStringPieces, PiecesJoinIntoOneString) {
    std::string big(1'000'000, 'b');  // crosses several 256 KiB sends
    std::vector<std::vector<std::string>> cases = {
        {std::string(64, 'a'), std::string(6, 'z')}, {std::string(64, 'a')}, {""}, {big, "tail"}};
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    for (const auto& pieces : cases) {
        long left = 0;
        for (const auto& p : pieces) left += static_cast<long>(p.size());
        ASSERT_TRUE(MLPutNext(pair.connector, MLTKSTR));
        for (const auto& p : pieces) {
            left -= static_cast<long>(p.size());
            ASSERT_TRUE(MLPut8BitCharacters(pair.connector, left, reinterpret_cast<const unsigned char*>(p.data()),
                                            static_cast<long>(p.size())));
        }
        end_and_flush(pair.connector);
    }
    for (const auto& pieces : cases) {
        std::string whole;
        for (const auto& p : pieces) whole += p;
        ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
        EXPECT_EQ(read_string(pair.listener), whole);
    }
}

TEST(LinkStringPieces, PiecesOutOfSequenceAreRefused) {
    const unsigned char bytes[] = "abcdef";
    struct Case {
        const char* name;
        bool put_next;
        long first_remaining, first_count;
        long second_remaining, second_count;
        long code;
    } cases[] = {
        {"no MLPutNext before", false, 0, 3, -1, 0, MLEPSEQ},
        {"more than announced", true, 2, 3, 0, 3, MLEPSEQ},
        {"remaining does not match", true, 3, 3, 1, 1, MLEPSEQ},
        {"negative count", true, 0, -1, -1, 0, MLEBADPARAM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkPair pair;
        ASSERT_TRUE(pair.ok());
        if (c.put_next) {
            ASSERT_TRUE(MLPutNext(pair.connector, MLTKSTR));
        }
        bool ok = MLPut8BitCharacters(pair.connector, c.first_remaining, bytes, c.first_count);
        if (ok && c.second_remaining >= 0)
            ok = MLPut8BitCharacters(pair.connector, c.second_remaining, bytes, c.second_count);
        EXPECT_FALSE(ok);
        EXPECT_EQ(MLError(pair.connector), c.code);
    }
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    ASSERT_TRUE(MLPutNext(pair.connector, MLTKSTR));
    EXPECT_FALSE(MLPutInteger(pair.connector, 1)) << "an unfinished string blocks other writes";
    EXPECT_EQ(MLError(pair.connector), MLEPSEQ);
    EXPECT_FALSE(MLPutNext(pair.listener, MLTKINT));
    EXPECT_EQ(MLError(pair.listener), MLEPBTK);
}

TEST(LinkTransfer, SameLinkCopiesTheNextExpressionWhole) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    std::string big(100'000, 'q');
    MLPutFunction(pair.connector, "ResumePacket", 1);
    MLPutFunction(pair.connector, "f", 5);
    MLPutInteger(pair.connector, 1);
    MLPutDouble(pair.connector, 2.5);
    MLPutString(pair.connector, big.c_str());
    MLPutFunction(pair.connector, "g", 1);
    MLPutFunction(pair.connector, "h", 0);
    MLPutSymbol(pair.connector, "x");
    end_and_flush(pair.connector);

    ASSERT_EQ(MLNextPacket(pair.listener), RESUMEPKT);
    MLPutFunction(pair.listener, "ReturnPacket", 1);
    ASSERT_TRUE(MLTransferExpression(pair.listener, pair.listener));
    end_and_flush(pair.listener);
    EXPECT_TRUE(MLNewPacket(pair.listener));

    ASSERT_EQ(MLNextPacket(pair.connector), RETURNPKT);
    long n = 0;
    ASSERT_TRUE(MLCheckFunction(pair.connector, "f", &n));
    EXPECT_EQ(n, 5);
    int i = 0;
    ASSERT_TRUE(MLGetInteger(pair.connector, &i));
    double d = 0;
    ASSERT_TRUE(MLGetDouble(pair.connector, &d));
    EXPECT_EQ(read_string(pair.connector), big);
    ASSERT_TRUE(MLCheckFunction(pair.connector, "g", &n));
    ASSERT_TRUE(MLCheckFunction(pair.connector, "h", &n));
    const char* sym = nullptr;
    ASSERT_TRUE(MLGetSymbol(pair.connector, &sym));
    EXPECT_STREQ(sym, "x");
    MLDisownSymbol(pair.connector, sym);
    EXPECT_EQ(MLGetNext(pair.connector), MLTKERR) << "the transfer took exactly one expression";
    EXPECT_EQ(MLError(pair.connector), MLEGETENDPACKET);
}

TEST(LinkAbandon, ReaderInsideAnAbandonedPacketGetsADistinctErrorThenTheNextPacket) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    const int n = 100'000;
    MLPutFunction(pair.connector, "List", n);
    for (int i = 0; i < 60'000; ++i) MLPutDouble(pair.connector, i);  // some of it is sent
    ASSERT_TRUE(VlnkAbandonPacket(pair.connector));
    MLPutSymbol(pair.connector, "$Failed");
    end_and_flush(pair.connector);

    ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    long count = 0;
    ASSERT_TRUE(MLCheckFunction(pair.listener, "List", &count));
    double d = 0;
    int read = 0;
    while (MLGetDouble(pair.listener, &d)) ++read;
    // What was buffered after the last flush may still go out before the abandon mark.
    EXPECT_LE(read, 60'000);
    EXPECT_GT(read, 0);
    EXPECT_EQ(MLError(pair.listener), MLEABANDONED);
    EXPECT_STREQ(MLErrorMessage(pair.listener), "the sender abandoned the packet");
    ASSERT_TRUE(MLClearError(pair.listener));
    ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    EXPECT_EQ(MLGetType(pair.listener), MLTKSYM);
}

TEST(LinkAbandon, PacketThatNeverLeftLeavesNoTrace) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    MLPutInteger(pair.connector, 1);
    MLEndPacket(pair.connector);
    MLPutFunction(pair.connector, "List", 3);
    MLPutDouble(pair.connector, 1);
    ASSERT_TRUE(VlnkAbandonPacket(pair.connector));
    MLPutInteger(pair.connector, 2);
    end_and_flush(pair.connector);
    for (int expected : {1, 2}) {
        ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
        int value = 0;
        ASSERT_TRUE(MLGetInteger(pair.listener, &value)) << MLErrorMessage(pair.listener);
        EXPECT_EQ(value, expected);
    }
}

}  // namespace
