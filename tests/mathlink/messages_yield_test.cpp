// Out-of-band messages and the yield function.
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "link_pair.h"

namespace {

// Sends messages beside the data of a link, and ends blocked reads and writes through a yield
// function. Handler and yield function are plain functions that keep their state in globals, so a
// test resets these before it registers them. A message reaches the handler when its receiver next
// reads or asks for data. A nonzero yield ends the wait with MLEABORT, and the link can be used
// again after MLClearError.
std::vector<int> g_received;
void record_message(MLINK, int code, int) {
    g_received.push_back(code);
}

int g_yields = 0;
int g_yield_limit = 0;
// With a limit of 3 the calls return 0, 0, 1, and every later call returns 1 too, since the count
// runs on.
int yield_until_limit(MLINK, MLYieldParameters) {
    return ++g_yields >= g_yield_limit;
}

TEST(LinkMessages, ArriveAtTheNextReadAndAreNeverReadAsData) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    g_received.clear();
    MLSetMessageHandler(pair.listener, record_message);
    ASSERT_TRUE(MLPutMessage(pair.connector, MLAbortMessage));
    // Finding out that there is no data means taking in the message, so the handler has run when
    // this returns.
    EXPECT_FALSE(MLReady(pair.listener));  // a message is no data
    EXPECT_EQ(g_received, std::vector<int>{MLAbortMessage});

    MLPutInteger(pair.connector, 5);
    MLEndPacket(pair.connector);
    MLFlush(pair.connector);
    ASSERT_TRUE(MLPutMessage(pair.connector, MLInterruptMessage));  // overtakes nothing: data went first
    ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    int value = 0;
    ASSERT_TRUE(MLGetInteger(pair.listener, &value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(g_received, (std::vector<int>{MLAbortMessage, MLInterruptMessage}));
}

TEST(LinkMessages, ReachAPeerBlockedWritingALongAnswer) {
    Environment e;
    std::string command = std::string("\"") + MATHLINK_TEST_PEER + "\" stream";
    MLINK link = open_link(e.env, {"-linkmode", "launch", "-linkname", command});
    ASSERT_NE(link, nullptr);
    const int n = 3'000'000;  // far more than the sockets hold: the peer must wait to write
    MLPutFunction(link, "EvaluatePacket", 1);
    MLPutInteger(link, n);
    MLEndPacket(link);
    MLFlush(link);
    // Both messages go out before any of the answer is read, while the peer has more to write than
    // the sockets can take.
    ASSERT_TRUE(MLPutMessage(link, MLAbortMessage));
    ASSERT_TRUE(MLPutMessage(link, MLInterruptMessage));

    ASSERT_EQ(MLNextPacket(link), RETURNPKT);
    long count = 0;
    ASSERT_TRUE(MLCheckFunction(link, "List", &count));
    ASSERT_EQ(count, n);
    double d = 0;
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(MLGetDouble(link, &d));
        // Each value equals its index, so a lost, doubled or shifted token is caught where it
        // happens.
        ASSERT_EQ(d, i);
    }
    // After the long list the peer sends a second packet, whose three integers tell which messages
    // reached it.
    ASSERT_EQ(MLNextPacket(link), RETURNPKT);
    ASSERT_TRUE(MLCheckFunction(link, "List", &count));
    int seen[3] = {};
    for (int& s : seen) ASSERT_TRUE(MLGetInteger(link, &s));
    EXPECT_EQ(seen[0], 0);  // terminate
    EXPECT_EQ(seen[1], 1);  // interrupt
    EXPECT_EQ(seen[2], 1);  // abort
    long pid = MLLaunchedProcessID(link);
    MLClose(link);
    waitpid(static_cast<pid_t>(pid), nullptr, 0);
}

TEST(LinkYield, NonzeroResultEndsAReadWaitAndTheLinkRecovers) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    g_yields = 0;
    g_yield_limit = 3;
    MLSetYieldFunction(pair.listener, yield_until_limit);
    // Nothing was sent, so only the yield function can end this wait, and it must not be called
    // again after its third result.
    EXPECT_EQ(MLNextPacket(pair.listener), ILLEGALPKT);
    EXPECT_EQ(g_yields, 3);
    EXPECT_EQ(MLError(pair.listener), MLEABORT);

    ASSERT_TRUE(MLClearError(pair.listener));
    // Left in place, it would end the next wait at once: the count stands at 3, and 4 is past the
    // limit too.
    MLSetYieldFunction(pair.listener, nullptr);
    MLPutSymbol(pair.connector, "after");
    MLEndPacket(pair.connector);
    MLFlush(pair.connector);
    EXPECT_EQ(MLNextPacket(pair.listener), RETURNPKT);
    EXPECT_EQ(MLGetType(pair.listener), MLTKSYM);
}

TEST(LinkYield, NonzeroResultEndsAWriteWaitAndSendingResumesIntact) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    g_yields = 0;
    g_yield_limit = 2;
    MLSetYieldFunction(pair.connector, yield_until_limit);
    const int n = 2'000'000;
    MLPutFunction(pair.connector, "List", n);
    // Counts the puts that succeeded, so it is also the first value refused. If 0 to 999 went in,
    // it is 1000, and the loop further down starts by putting 1000 again.
    int written = 0;
    while (written < n && MLPutDouble(pair.connector, written)) ++written;
    ASSERT_LT(written, n) << "the peer never read, so some write had to wait";
    EXPECT_EQ(MLError(pair.connector), MLEABORT);

    ASSERT_TRUE(MLClearError(pair.connector));
    MLSetYieldFunction(pair.connector, nullptr);
    // The other end must be read from a second thread now: with no yield function left, the
    // remaining writes would wait forever on a full socket.
    std::thread reader([&] {
        long count = 0;
        ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
        ASSERT_TRUE(MLCheckFunction(pair.listener, "List", &count));
        double d = 0;
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(MLGetDouble(pair.listener, &d)) << MLErrorMessage(pair.listener);
            ASSERT_EQ(d, i);
        }
    });
    for (int i = written; i < n; ++i) MLPutDouble(pair.connector, i);
    MLEndPacket(pair.connector);
    EXPECT_TRUE(MLFlush(pair.connector));
    reader.join();
}

}  // namespace
