// A peer that does not speak the protocol, breaks it, or goes away: an error, never a crash or hang.
#include <csignal>

#include "link_pair.h"
#include "raw_peer.h"

namespace {

// Checks that a misbehaving other end leaves a link with a fitting error code and message. In the
// first two tests RawPeer writes chosen bytes to a listening link, in place of the greeting or
// after a good one. The last two use a LinkPair of real links and close one end, then write or
// read at the other.
MLINK listen_link(MLENV env) {
    return open_link(env, {"-linkmode", "listen"});
}

TEST(LinkBadPeer, GreetingThatIsNoLinkGreetingIsRefused) {
    // The version 2 greeting holds zero bytes, so its length of 8 is given; from the literal alone
    // the string would end after five bytes.
    struct Case {
        std::string bytes;
        long code;
        const char* says;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", MLEHANDSHAKE, "does not speak"},
        {std::string("VLNK\2\0\0\0", 8), MLEHANDSHAKE, "version 2"},
        {"VLN", MLEDEAD, "closed"},  // then closes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        Environment e;
        MLINK link = listen_link(e.env);
        ASSERT_NE(link, nullptr);
        RawPeer peer(MLName(link));
        ASSERT_TRUE(peer.write(c.bytes));
        // Three bytes are an unfinished greeting, not yet a wrong one. The close is what tells
        // MLConnect that no more will come.
        if (c.code == MLEDEAD) peer.close();
        EXPECT_FALSE(MLConnect(link));
        EXPECT_EQ(MLError(link), c.code);
        EXPECT_NE(std::string(MLErrorMessage(link)).find(c.says), std::string::npos) << MLErrorMessage(link);
        EXPECT_FALSE(MLClearError(link));  // a refused peer stays refused
        EXPECT_EQ(MLNextPacket(link), ILLEGALPKT);
        MLClose(link);
    }
}

TEST(LinkBadPeer, BrokenStreamSetsAnErrorThatNamesTheFault) {
    // Claims almost 4 GiB and sends none of it. The expected error is about the limit, not the
    // close, so the length must be judged before its bytes are awaited.
    std::string huge_string = "S" + RawPeer::u32(0xfffffff0u);
    struct Case {
        const char* name;
        std::string bytes;
        long code;
        const char* says;
    } cases[] = {
        {"unknown frame type", "X" + RawPeer::u32(1) + "x", MLEGBAD, "unknown frame type"},
        {"absurd frame length", "D" + RawPeer::u32(0x7fffffffu), MLEGBAD, "declares"},
        {"message frame of wrong size", "M" + RawPeer::u32(3) + "abc", MLEGBAD, "instead of 8"},
        {"unknown token tag", RawPeer::data_frame("Q"), MLEGBAD, "unknown token tag"},
        {"absurd string length", RawPeer::data_frame(huge_string), MLEGBAD, "exceeds the limit"},
        {"closed inside a token", RawPeer::data_frame("R\1\2"), MLEDEAD, "closed"},
        {"closed inside a frame", "D" + RawPeer::u32(100) + "I", MLEDEAD, "closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Environment e;
        MLINK link = listen_link(e.env);
        ASSERT_NE(link, nullptr);
        RawPeer peer(MLName(link));
        // Test and link share one thread, so the greeting has to be waiting in the socket before
        // MLConnect reads it.
        ASSERT_TRUE(peer.write(RawPeer::hello()));
        ASSERT_TRUE(MLConnect(link));
        ASSERT_TRUE(peer.write(c.bytes));
        // Closed in each case, yet only the last two expect MLEDEAD: a fault in bytes already
        // received must win over the close.
        peer.close();
        EXPECT_EQ(MLNextPacket(link), ILLEGALPKT);
        EXPECT_EQ(MLError(link), c.code);
        EXPECT_NE(std::string(MLErrorMessage(link)).find(c.says), std::string::npos) << MLErrorMessage(link);
        MLClose(link);
    }
}

TEST(LinkBadPeer, WritingToAPeerThatWentAwayFailsWithoutSigpipeAndSaysWhatWasBeingSent) {
    const std::string text(100000, 'x');
    const struct {
        const char* sending;
        bool (*send)(MLINK link, const std::string& text);
        const char* error;
    } cases[] = {
        {"data", [](MLINK link, const std::string& t) { return MLPutString(link, t.c_str()) && MLFlush(link); },
         "the peer closed the link (sending on the link)"},
        {"a message", [](MLINK link, const std::string&) { return MLPutMessage(link, MLInterruptMessage) != 0; },
         "the peer closed the link (sending a message on the link)"},
    };
    for (const auto& c : cases) {
        LinkPair pair;
        ASSERT_TRUE(pair.ok());
        MLClose(pair.listener);
        pair.listener = nullptr;
        bool failed = false;
        // Early sends may still succeed, so up to 100 are tried and the first failure ends the
        // loop.
        for (int i = 0; i < 100 && !failed; ++i) failed = !c.send(pair.connector, text);
        // Reaching this line is part of the check, since an unhandled SIGPIPE would have ended the
        // test process.
        ASSERT_TRUE(failed) << c.sending;
        EXPECT_EQ(MLError(pair.connector), MLEDEAD) << c.sending;
        EXPECT_STREQ(MLErrorMessage(pair.connector), c.error) << c.sending;
        EXPECT_FALSE(MLClearError(pair.connector)) << c.sending;
    }
}

TEST(LinkBadPeer, ReadingFromAPeerThatClosedReportsADeadLink) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    // The integer goes out with no packet head around it, and the reader is expected to see it as
    // RETURNPKT.
    MLPutInteger(pair.listener, 1);
    MLEndPacket(pair.listener);
    MLClose(pair.listener);  // what was sent before the close is still delivered
    pair.listener = nullptr;
    ASSERT_EQ(MLNextPacket(pair.connector), RETURNPKT);
    int value = 0;
    EXPECT_TRUE(MLGetInteger(pair.connector, &value));
    // The dead link shows only now, once the delivered integer has been read.
    EXPECT_EQ(MLNextPacket(pair.connector), ILLEGALPKT);
    EXPECT_EQ(MLError(pair.connector), MLEDEAD);
}

}  // namespace
