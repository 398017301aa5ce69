// Opening links: words, protocols, names and the socket files a listening link makes.
#include <sys/stat.h>

#include <string>
#include <thread>

#include "link_pair.h"

namespace {

TEST(LinkOpen, BadOrMissingWordsGiveNoLinkAndSayWhy) {
    struct Case {
        std::vector<std::string> words;
        long code;
        const char* says;
    } cases[] = {
        {{"-linkmode", "listen", "-linkfrob", "x"}, MLEARGV, "-linkfrob"},
        {{"-linkmode"}, MLEARGV, "needs a value"},
        {{"-linkmode", "sideways"}, MLEMODE, "sideways"},
        {{"-linkmode", "listen", "-linkprotocol", "Pigeon"}, MLEPROTOCOL, "Pigeon"},
        {{"-linkname", "x"}, MLEARGV, "-linkmode"},
        {{"-linkmode", "connect"}, MLEARGV, "needs -linkname"},
        {{"-linkmode", "connect", "-linkname", "/nonexistent/dir/sock"}, MLECONNECT, "/nonexistent/dir/sock"},
        {{"-linkmode", "connect", "-linkprotocol", "TCPIP", "-linkname", "notaport"}, MLEBADNAME, "notaport"},
        {{"-linkmode", "listen", "-linkname", "/nonexistent/dir/sock"}, MLEBADNAME, "/nonexistent/dir/sock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        Environment e;
        int error = 0;
        EXPECT_EQ(open_link(e.env, c.words, &error), nullptr);
        EXPECT_EQ(error, c.code);
        EXPECT_NE(std::string(MLErrorString(e.env, error)).find(c.says), std::string::npos)
            << MLErrorString(e.env, error);
    }
    EXPECT_STREQ(MLErrorString(nullptr, MLEABANDONED), "the sender abandoned the packet");
    int error = 0;
    EXPECT_EQ(MLOpenArgcArgv(nullptr, 0, nullptr, &error), nullptr);
    EXPECT_EQ(error, MLEINIT);
}

TEST(LinkOpen, ProgramNameBeforeTheWordsIsSkipped) {
    Environment e;
    MLINK link = open_link(e.env, {"veldrin.exe", "-linkmode", "listen"});
    ASSERT_NE(link, nullptr);
    MLClose(link);
}

TEST(LinkOpen, UnnamedListenerSocketIsPrivateAndGoneAfterClose) {
    Environment e;
    MLINK link = open_link(e.env, {"-linkmode", "listen"});
    ASSERT_NE(link, nullptr);
    std::string path = MLName(link);
    std::string dir = path.substr(0, path.rfind('/'));
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    MLClose(link);
    EXPECT_NE(stat(path.c_str(), &st), 0);
    EXPECT_NE(stat(dir.c_str(), &st), 0);
}

TEST(LinkOpen, NamedListenerTakesItsNameOnceAndFreesItAtClose) {
    Environment e;
    std::string path = testing::TempDir() + "/mathlink-named-" + std::to_string(getpid());
    MLINK first = open_link(e.env, {"-linkmode", "listen", "-linkname", path});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MLName(first), path);
    int error = 0;
    EXPECT_EQ(open_link(e.env, {"-linkmode", "listen", "-linkname", path}, &error), nullptr);
    EXPECT_EQ(error, MLENAMETAKEN);
    MLClose(first);
    MLINK again = open_link(e.env, {"-linkmode", "listen", "-linkname", path});
    EXPECT_NE(again, nullptr);
    MLClose(again);
}

TEST(LinkOpen, TcpOnLoopbackCarriesPackets) {
    LinkPair pair("TCPIP");
    ASSERT_TRUE(pair.ok()) << "TCP loopback link";
    std::string name = MLName(pair.listener);
    EXPECT_EQ(name.find_first_not_of("0123456789"), std::string::npos) << name;
    std::thread writer([&] {  // more than the sockets hold: the ends must run side by side
        MLPutFunction(pair.connector, "EvaluatePacket", 1);
        MLPutString(pair.connector, std::string(300'000, 't').c_str());
        MLEndPacket(pair.connector);
        MLFlush(pair.connector);
    });
    ASSERT_EQ(MLNextPacket(pair.listener), EVALUATEPKT);
    writer.join();
    const char* s = nullptr;
    ASSERT_TRUE(MLGetString(pair.listener, &s));
    EXPECT_EQ(std::string(s).size(), 300'000u);
    MLDisownString(pair.listener, s);
}

TEST(LinkOpen, ExplicitHostIsKeptInTheName) {
    Environment e;
    MLINK link = open_link(e.env, {"-linkmode", "listen", "-linkprotocol", "tcpip", "-linkname", "0@127.0.0.1"});
    ASSERT_NE(link, nullptr);
    std::string name = MLName(link);
    EXPECT_NE(name.find("@127.0.0.1"), std::string::npos) << name;
    MLClose(link);
}

}  // namespace
