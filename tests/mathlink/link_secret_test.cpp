// Links given a secret: each side proves that it knows it in the greeting, a
// listener drops every peer that does not and goes on waiting, a connector gives
// up on a listener that does not. The secret comes in the environment.
#include <cstdlib>
#include <memory>
#include <thread>

#include "link_pair.h"
#include "raw_peer.h"

namespace {

// Opens listeners and connectors that take a shared secret from the environment, and checks who
// gets the link, which error the refused side sees and how much a raw stranger is sent. The
// variable is set just around an open, while the proofs are exchanged later, in MLConnect. Since
// each side waits there for the other, the connector's call runs in a thread of its own while the
// test calls MLConnect on the listener. What that thread found may be read only after it is
// joined.
constexpr char kVariable[] = "VLNK_LINK_SECRET";
// Both secrets are 64 hex digits and differ only in value, so a refusal of the second comes from
// the proof and not from its form.
const std::string kSecret(64, 'a');
const std::string kOtherSecret(64, 'b');

// Opens a link as a process given `secret` in its environment would.
MLINK open_with_secret(MLENV env, const std::string& secret, std::vector<std::string> words, int* error = nullptr) {
    ::setenv(kVariable, secret.c_str(), 1);
    // The link takes the secret during this call, so the variable can go right after it. The
    // environment is shared by the whole process, so opens in different threads must not overlap;
    // the tests open from a second thread only while the first opens nothing.
    MLINK link = open_link(env, std::move(words), error);
    ::unsetenv(kVariable);
    return link;
}

// Gives no link name; callers ask MLName for the one to connect to.
MLINK listen_with_secret(MLENV env, const std::string& protocol, const std::string& secret) {
    return open_with_secret(env, secret, {"-linkmode", "listen", "-linkprotocol", protocol});
}

// A connector in a thread of its own, for the listener's MLConnect waits for its proof.
struct Connector {
    MLINK link = nullptr;
    // The thread writes these three without a lock, so they are final only after join().
    bool connected = false;
    long error = MLEOK;
    std::string message;
    std::thread thread;
    Connector(MLENV env, const std::string& protocol, const std::string& name, const std::string& secret) {
        // The open runs in the caller's thread, so `link` can be checked as soon as the
        // constructor returns.
        link = open_with_secret(env, secret, {"-linkmode", "connect", "-linkprotocol", protocol, "-linkname", name});
        // The thread holds `this`, so the object must stay where it is while the thread runs; one
        // made later is therefore kept in a unique_ptr. If the open failed, the thread ends at
        // once and `connected` stays false.
        thread = std::thread([this] {
            if (!link) return;
            connected = MLConnect(link) != 0;
            error = MLError(link);
            message = MLErrorMessage(link);
        });
    }
    ~Connector() {
        // The join comes before the close, for the thread may still be using `link`. After join()
        // the thread is no longer joinable, and joining it again would throw.
        if (thread.joinable()) thread.join();
        if (link) MLClose(link);
    }
    void join() { thread.join(); }
};

// One integer each way.
void expect_talk(MLINK a, MLINK b) {
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_TRUE(MLPutInteger(a, 42) && MLEndPacket(a) && MLFlush(a)) << MLErrorMessage(a);
    ASSERT_EQ(MLNextPacket(b), RETURNPKT) << MLErrorMessage(b);
    int got = 0;
    EXPECT_TRUE(MLGetInteger(b, &got));
    EXPECT_EQ(got, 42);
}

// A TCPIP link's name starts with its port, and stoul stops at the first character that is no
// digit: "4711@host" gives 4711. A name without leading digits would throw.
unsigned port_of(MLINK listener) {
    return static_cast<unsigned>(std::stoul(MLName(listener)));
}

std::unique_ptr<RawPeer> stranger_to(MLINK listener, const std::string& protocol) {
    if (protocol == "TCPIP") return std::make_unique<RawPeer>(RawPeer::Tcp{}, port_of(listener));
    return std::make_unique<RawPeer>(MLName(listener));
}

const char* const kProtocols[] = {"LocalSocket", "TCPIP"};

TEST(LinkSecret, SidesGivenTheSameSecretTalkAndTheSecretLeavesTheEnvironment) {
    for (std::string protocol : kProtocols) {
        SCOPED_TRACE(protocol);
        Environment e;
        ::setenv(kVariable, kSecret.c_str(), 1);
        // Opened without the helper, which unsets the variable itself and would hide whether the
        // open had done so.
        MLINK listener = open_link(e.env, {"-linkmode", "listen", "-linkprotocol", protocol});
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(std::getenv(kVariable), nullptr) << "a program the listener starts would inherit the secret";
        Connector connector(e.env, protocol, MLName(listener), kSecret);
        ASSERT_NE(connector.link, nullptr);
        EXPECT_TRUE(MLConnect(listener)) << MLErrorMessage(listener);
        connector.join();
        ASSERT_TRUE(connector.connected) << connector.message;
        expect_talk(listener, connector.link);
        expect_talk(connector.link, listener);
        MLClose(listener);
    }
}

TEST(LinkSecret, ConnectorWithAnotherSecretIsDroppedAndTheListenerWaitsForTheRightOne) {
    for (std::string protocol : kProtocols) {
        SCOPED_TRACE(protocol);
        Environment e;
        MLINK listener = listen_with_secret(e.env, protocol, kSecret);
        ASSERT_NE(listener, nullptr);
        std::string name = MLName(listener);
        Connector wrong(e.env, protocol, name, kOtherSecret);
        std::unique_ptr<Connector> right;
        // The right connector is made only after the wrong one has its refusal, so a single
        // MLConnect on the listener must outlast that refusal. This needs a thread, because the
        // wrong one gets its answer only while the listener is in that call.
        std::thread second([&] {
            wrong.join();
            right = std::make_unique<Connector>(e.env, protocol, name, kSecret);
        });
        EXPECT_TRUE(MLConnect(listener)) << MLErrorMessage(listener);
        // `right` is set by this thread, so it may not be touched before the join.
        second.join();
        right->join();
        EXPECT_FALSE(wrong.connected);
        EXPECT_EQ(wrong.error, MLEAUTH);
        EXPECT_NE(wrong.message.find("refused this side's proof"), std::string::npos) << wrong.message;
        ASSERT_TRUE(right->connected) << right->message;
        expect_talk(right->link, listener);
        MLClose(listener);
    }
}

TEST(LinkSecret, StrangersThatConnectFirstAreDroppedWithoutAProofAndTheRightPeerGetsTheLink) {
    // The symbol `End` and an end mark in one data frame, sent right behind a greeting: a listener
    // that read on before checking the proof would find tokens here.
    const std::string install = RawPeer::data_frame("Y" + RawPeer::u32(3) + "End" + "E");
    const struct {
        const char* name;
        std::string bytes;
        // True for peers that send nothing the listener could refuse. They are expected to be
        // closed only once another peer has the link.
        bool stays_silent;
    } strangers[] = {
        {"a peer that greets as before and installs", RawPeer::hello() + install, false},
        {"a peer that says something else", "GET / HTTP/1.1\r\n\r\n", false},
        {"a peer that offers a made-up proof", RawPeer::proving_hello() + std::string(32, 'p') + install, false},
        {"a peer that greets and then waits", RawPeer::proving_hello(), true},
        {"a peer that connects and says nothing", "", true},
    };
    for (std::string protocol : kProtocols) {
        SCOPED_TRACE(protocol);
        Environment e;
        MLINK listener = listen_with_secret(e.env, protocol, kSecret);
        ASSERT_NE(listener, nullptr);
        std::vector<std::unique_ptr<RawPeer>> peers;
        // The strangers connect and write before the listener's MLConnect is called, so they stand
        // ahead of the right peer.
        for (const auto& s : strangers) {
            peers.push_back(stranger_to(listener, protocol));
            ASSERT_GE(peers.back()->fd, 0) << s.name;
            if (!s.bytes.empty()) {
                EXPECT_TRUE(peers.back()->write(s.bytes)) << s.name;
            }
        }
        // The talking strangers are dropped while the listener waits; the silent ones keep no one out.
        std::thread strangers_heard([&] {
            for (std::size_t i = 0; i < std::size(strangers); ++i) {
                if (strangers[i].stays_silent) continue;
                bool closed = false;
                const std::string got = peers[i]->read_until_closed(30, closed);
                EXPECT_TRUE(closed) << strangers[i].name << " was not dropped";
                EXPECT_LE(got.size(), 40u) << strangers[i].name << " got more than the listener's challenge";
            }
        });
        std::unique_ptr<Connector> right;
        // Waits until the talking strangers are gone, so the right connector comes while only the
        // silent ones are still connected.
        std::thread late([&] {
            strangers_heard.join();
            right = std::make_unique<Connector>(e.env, protocol, MLName(listener), kSecret);
        });
        EXPECT_TRUE(MLConnect(listener)) << MLErrorMessage(listener);
        late.join();
        right->join();
        ASSERT_TRUE(right->connected) << right->message;
        expect_talk(listener, right->link);
        // The silent peers are read only now, as nothing requires them to be closed before the
        // link is taken.
        for (std::size_t i = 0; i < std::size(strangers); ++i) {
            if (!strangers[i].stays_silent) continue;
            bool closed = false;
            const std::string got = peers[i]->read_until_closed(30, closed);
            EXPECT_TRUE(closed) << strangers[i].name << " was kept after the link was taken";
            EXPECT_LE(got.size(), 40u) << strangers[i].name << " got more than the listener's challenge";
        }
        MLClose(listener);
    }
}

TEST(LinkSecret, ConnectorGivesUpOnAListenerThatDoesNotProveTheSecret) {
    for (std::string protocol : kProtocols) {
        SCOPED_TRACE(protocol);
        Environment e;
        // A listener given no secret offers no proof; it refuses the connector's offer in turn.
        MLINK listener = open_link(e.env, {"-linkmode", "listen", "-linkprotocol", protocol});
        ASSERT_NE(listener, nullptr);
        Connector connector(e.env, protocol, MLName(listener), kSecret);
        // Both sides fail, each with its own error: the listener with MLEHANDSHAKE because it has
        // no secret to answer with, the connector with MLEAUTH because no proof came.
        EXPECT_FALSE(MLConnect(listener));
        EXPECT_EQ(MLError(listener), MLEHANDSHAKE);
        EXPECT_NE(std::string(MLErrorMessage(listener)).find("given none"), std::string::npos)
            << MLErrorMessage(listener);
        connector.join();
        EXPECT_FALSE(connector.connected);
        EXPECT_EQ(connector.error, MLEAUTH);
        EXPECT_NE(connector.message.find("did not prove that it knows the link's secret"), std::string::npos)
            << connector.message;
        MLClose(listener);
    }
}

TEST(LinkSecret, ASecretThatIsNoSecretFailsTheOpenAndSaysWhere) {
    for (const char* mode : {"listen", "connect"}) {
        SCOPED_TRACE(mode);
        Environment e;
        int error = 0;
        // The path does not exist either, so the code MLEARGV and the variable's name in the text
        // are what show that the secret was the reason.
        MLINK link = open_with_secret(e.env, "not hex", {"-linkmode", mode, "-linkname", "/nonexistent/link"}, &error);
        EXPECT_EQ(link, nullptr);
        EXPECT_EQ(error, MLEARGV);
        EXPECT_NE(std::string(MLErrorString(e.env, error)).find(kVariable), std::string::npos)
            << MLErrorString(e.env, error);
        if (link) MLClose(link);
    }
}

}  // namespace
