// Tokens and packets from one end of a real socket to the other.
#include <cstring>
#include <string>

#include "link_pair.h"

namespace {

// Writes expressions into one end of a LinkPair and reads them back at the other, checking values,
// packet types and where packets begin and end. One thread plays both ends, so each test writes
// and flushes before it reads; a read of something not yet sent would wait with no one left to
// send it. The reader either moves by packets with MLNextPacket or takes token after token with no
// packet begun. Text got by MLGetString and MLGetSymbol is handed back with the matching disown
// call after its last use.
TEST(LinkRoundTrip, AtomsAndFunctionsArriveAsWritten) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    MLINK out = pair.connector, in = pair.listener;
    ASSERT_TRUE(MLPutFunction(out, "List", 5));
    ASSERT_TRUE(MLPutInteger(out, -42));
    ASSERT_TRUE(MLPutDouble(out, 2.5));
    // The escape ends at `l`, which is no hex digit, so this is five characters with the single
    // byte 0xE9 second. It must come back as that same byte.
    ASSERT_TRUE(MLPutString(out, "h\xe9llo"));
    ASSERT_TRUE(MLPutSymbol(out, "$Failed"));
    ASSERT_TRUE(MLPutFunction(out, "Missing", 0));
    ASSERT_TRUE(MLEndPacket(out));
    ASSERT_TRUE(MLFlush(out));

    ASSERT_EQ(MLNextPacket(in), RETURNPKT);
    long count = 0;
    ASSERT_TRUE(MLCheckFunction(in, "List", &count));
    EXPECT_EQ(count, 5);
    int i = 0;
    ASSERT_TRUE(MLGetInteger(in, &i));
    EXPECT_EQ(i, -42);
    double d = 0;
    ASSERT_TRUE(MLGetDouble(in, &d));
    EXPECT_EQ(d, 2.5);
    const char* s = nullptr;
    ASSERT_TRUE(MLGetString(in, &s));
    EXPECT_STREQ(s, "h\xe9llo");
    MLDisownString(in, s);
    const char* sym = nullptr;
    ASSERT_TRUE(MLGetSymbol(in, &sym));
    EXPECT_STREQ(sym, "$Failed");
    MLDisownSymbol(in, sym);
    const char* head = nullptr;
    // Starts at -1 so that the 0 checked below can only have come from the read.
    int n = -1;
    ASSERT_TRUE(MLGetFunction(in, &head, &n));
    EXPECT_STREQ(head, "Missing");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(MLError(in), MLEOK);
}

TEST(LinkRoundTrip, PacketHeadsAreConsumedAndNamePacketTypes) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    // The type is also the packet's content, its one integer. A packet lost or read twice thus
    // shows in the value as well as in the type.
    struct Case {
        const char* head;
        int type;
    } cases[] = {{"CallPacket", CALLPKT},       {"EvaluatePacket", EVALUATEPKT},  {"ReturnPacket", RETURNPKT},
                 {"SuspendPacket", SUSPENDPKT}, {"ResumePacket", RESUMEPKT},      {"TextPacket", TEXTPKT},
                 {"MessagePacket", MESSAGEPKT}, {"EnterTextPacket", ENTERTEXTPKT}};
    for (const auto& c : cases) {
        MLPutFunction(pair.connector, c.head, 1);
        MLPutInteger(pair.connector, c.type);
        MLEndPacket(pair.connector);
    }
    MLFlush(pair.connector);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        // From the second round on, the packet before has been read up to its integer but not past
        // its end, which this call has to step over.
        ASSERT_EQ(MLNextPacket(pair.listener), c.type);
        int value = 0;
        ASSERT_TRUE(MLGetInteger(pair.listener, &value));
        EXPECT_EQ(value, c.type);
    }
}

TEST(LinkRoundTrip, NextPacketSkipsUnreadRestAndEndingTwiceWritesNothing) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    MLINK out = pair.connector, in = pair.listener;
    MLPutFunction(out, "CallPacket", 2);
    MLPutInteger(out, 0);
    MLPutFunction(out, "List", 1);
    MLPutString(out, "unread");
    MLEndPacket(out);
    MLEndPacket(out);  // a second end with nothing written is no empty packet
    MLPutSymbol(out, "$Failed");
    MLEndPacket(out);
    MLPutFunction(out, "EvaluatePacket", 1);
    MLPutInteger(out, 7);
    MLEndPacket(out);
    MLFlush(out);

    ASSERT_EQ(MLNextPacket(in), CALLPKT);
    int index = -1;
    ASSERT_TRUE(MLGetInteger(in, &index));
    // The skip begins inside the CallPacket, at the List and its string. An empty packet from the
    // second MLEndPacket would lie between them and $Failed and be met here.
    ASSERT_EQ(MLNextPacket(in), RETURNPKT);  // bare expression: no packet head
    const char* sym = nullptr;
    ASSERT_TRUE(MLGetSymbol(in, &sym));
    EXPECT_STREQ(sym, "$Failed");
    MLDisownSymbol(in, sym);
    ASSERT_EQ(MLNextPacket(in), EVALUATEPKT);  // skips the fully read packet's end mark
    // The 7 is still unread; dropping the rest of a packet is no error.
    ASSERT_TRUE(MLNewPacket(in));
    EXPECT_EQ(MLError(in), MLEOK);
}

TEST(LinkRoundTrip, InstallExchangeIsReadTokenByTokenWithoutPackets) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    MLINK program = pair.connector, kernel = pair.listener;
    MLPutFunction(program, "DefineExternal", 3);
    MLPutString(program, "Veldrin[s_String]");
    MLPutString(program, "{ s }");
    MLPutInteger(program, 0);
    MLPutString(program, "Veldrin::usage = \"...\"");
    MLPutSymbol(program, "End");
    // A flush without MLEndPacket: the tokens go out, but no end mark follows `End`.
    MLFlush(program);
    MLPutFunction(program, "List", 0);  // the first answer, after the exchange
    MLEndPacket(program);
    MLFlush(program);

    const char* head = nullptr;
    int count = 0;
    // MLGetNext only tells the type; the token itself is still there for MLGetFunction. MLGetType
    // below leaves its string in place in the same way.
    ASSERT_EQ(MLGetNext(kernel), MLTKFUNC);
    ASSERT_TRUE(MLGetFunction(kernel, &head, &count));
    EXPECT_STREQ(head, "DefineExternal");
    EXPECT_EQ(count, 3);
    const char* s = nullptr;
    ASSERT_TRUE(MLGetString(kernel, &s));
    EXPECT_STREQ(s, "Veldrin[s_String]");
    MLDisownString(kernel, s);
    ASSERT_EQ(MLGetType(kernel), MLTKSTR);
    ASSERT_TRUE(MLGetString(kernel, &s));
    MLDisownString(kernel, s);
    int index = -1;
    ASSERT_TRUE(MLGetInteger(kernel, &index));
    EXPECT_EQ(index, 0);
    ASSERT_EQ(MLGetNext(kernel), MLTKSTR);
    ASSERT_TRUE(MLGetString(kernel, &s));
    MLDisownString(kernel, s);
    ASSERT_EQ(MLGetNext(kernel), MLTKSYM);
    ASSERT_TRUE(MLGetSymbol(kernel, &s));
    EXPECT_STREQ(s, "End");
    MLDisownSymbol(kernel, s);
    // No end mark lies between `End` and the List, so this call must take the List as the start of
    // a packet. Skipping to the next end mark would lose the first answer.
    ASSERT_EQ(MLNextPacket(kernel), RETURNPKT);
    long n = -1;
    ASSERT_TRUE(MLCheckFunction(kernel, "List", &n));
    EXPECT_EQ(n, 0);
}

}  // namespace
