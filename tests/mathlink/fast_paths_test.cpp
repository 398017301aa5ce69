// The short cuts of writing and reading give what the long ways do: texts measured as they
// are copied, puts that go straight into the buffer, tokens decoded in place, and a frame's
// header read together with what follows it.
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "link_pair.h"
#include "raw_peer.h"

namespace {

std::string text_of(const MLTokenView& view) {
    return std::string(view.text, view.length);
}

// Two pages, the second unreadable: a text placed to end at the first one's end is read
// past its NUL at the risk of a fault.
struct PageEnd {
    std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    char* base =
        static_cast<char*>(::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    PageEnd() { ::mprotect(base + page, page, PROT_NONE); }
    ~PageEnd() { ::munmap(base, 2 * page); }
    // `text` with its NUL, `gap` bytes before the unreadable page (gap >= text.size() + 1).
    const char* place(const std::string& text, std::size_t gap) {
        char* at = base + page - gap;
        std::memcpy(at, text.c_str(), text.size() + 1);
        return at;
    }
};

std::string text_of_length(std::size_t n, std::size_t seed) {
    std::string text(n, ' ');
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + (i * 7 + seed) % 26);
    return text;
}

TEST(LinkFastPaths, TextsOfEveryLengthArriveWholeWhereverTheyLie) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    PageEnd page_end;
    ASSERT_NE(page_end.base, MAP_FAILED);
    // Each round is longer than the writer's buffer, so its end falls inside texts of
    // every kind; the rounds shift where.
    struct Sent {
        int type;
        std::string text;
    };
    for (std::size_t round = 0; round < 6; ++round) {
        std::vector<Sent> sent;
        std::size_t bytes = 0;
        for (std::size_t i = 0; bytes < 300'000; ++i) {
            const std::size_t length = (i * 13 + round) % 90;
            const std::string text = text_of_length(length, i);
            // At the end of a page now and then, at every distance from it that fits.
            const char* at = text.c_str();
            if (i % 3 == 0) at = page_end.place(text, text.size() + 1 + (i / 3) % 40);
            const int kind = static_cast<int>(i % 3);
            if (kind == 0) {
                ASSERT_TRUE(MLPutString(pair.connector, at));
                sent.push_back({MLTKSTR, text});
            } else if (kind == 1 && length > 0) {
                ASSERT_TRUE(MLPutSymbol(pair.connector, at));
                sent.push_back({MLTKSYM, text});
            } else {
                ASSERT_TRUE(MLPutFunction(pair.connector, at, 0));
                sent.push_back({MLTKFUNC, text});
            }
            bytes += length + 9;
        }
        ASSERT_TRUE(MLEndPacket(pair.connector));
        ASSERT_TRUE(MLFlush(pair.connector));
        ASSERT_EQ(MLNextPacket(pair.listener), RETURNPKT);
        for (const Sent& s : sent) {
            MLTokenView view{};
            ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
            ASSERT_EQ(view.type, s.type);
            ASSERT_EQ(text_of(view), s.text);
        }
        MLTokenView view{};
        ASSERT_FALSE(MLGetTokenView(pair.listener, &view)) << "nothing more in the packet";
        ASSERT_EQ(MLError(pair.listener), MLEGETENDPACKET);
        ASSERT_TRUE(MLClearError(pair.listener));
    }
}

TEST(LinkFastPaths, EveryPutIsRefusedWhileTheLinkIsInErrorAndWorksOnceCleared) {
    LinkPair pair;
    ASSERT_TRUE(pair.ok());
    ASSERT_FALSE(MLPutNext(pair.connector, MLTKINT));  // not a token one begins: an error
    ASSERT_EQ(MLError(pair.connector), MLEPBTK);
    EXPECT_FALSE(MLPutDouble(pair.connector, 1.5));
    EXPECT_FALSE(MLPutInteger(pair.connector, 1));
    EXPECT_FALSE(MLPutString(pair.connector, "no"));
    EXPECT_FALSE(MLPutSymbol(pair.connector, "No"));
    EXPECT_FALSE(MLPutFunction(pair.connector, "List", 1));
    EXPECT_EQ(MLError(pair.connector), MLEPBTK) << "the first error stands";
    ASSERT_TRUE(MLClearError(pair.connector));

    // A string in pieces, begun and not complete, refuses every other put.
    ASSERT_TRUE(MLPutNext(pair.connector, MLTKSTR));
    EXPECT_FALSE(MLPutDouble(pair.connector, 1.5));
    EXPECT_EQ(MLError(pair.connector), MLEPSEQ);
    ASSERT_TRUE(MLClearError(pair.connector));
    const unsigned char piece[] = {'a', 'b'};
    ASSERT_TRUE(MLPut8BitCharacters(pair.connector, 0, piece, 2));

    ASSERT_TRUE(MLPutFunction(pair.connector, "List", 3));
    ASSERT_TRUE(MLPutDouble(pair.connector, 2.5));
    ASSERT_TRUE(MLPutInteger(pair.connector, 7));
    ASSERT_TRUE(MLPutString(pair.connector, "yes"));
    ASSERT_TRUE(MLEndPacket(pair.connector));
    ASSERT_TRUE(MLFlush(pair.connector));

    MLTokenView view{};
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKSTR);
    EXPECT_EQ(text_of(view), "ab");
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKFUNC);
    EXPECT_EQ(text_of(view), "List");
    // A read error on the reader stops the view, fast or not, until it is cleared.
    int integer = 0;
    ASSERT_FALSE(MLGetInteger(pair.listener, &integer));
    EXPECT_FALSE(MLGetTokenView(pair.listener, &view));
    ASSERT_TRUE(MLClearError(pair.listener));
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKREAL);
    EXPECT_EQ(view.real, 2.5);
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(view.type, MLTKINT);
    EXPECT_EQ(view.integer, 7);
    ASSERT_TRUE(MLGetTokenView(pair.listener, &view));
    EXPECT_EQ(text_of(view), "yes");
}

std::vector<int> g_messages;
void record_message(MLINK, int code, int) {
    g_messages.push_back(code);
}

std::string message_frame(int code) {
    return "M" + RawPeer::u32(8) + RawPeer::u32(static_cast<unsigned>(code)) + RawPeer::u32(0);
}

TEST(LinkFastPaths, FramesCutAnywhereGiveEveryTokenAndMessageInOrder) {
    // Short frames back to back, empty ones, messages between them, and tokens split
    // across frames, header and text alike.
    const std::string real = "R" + std::string("\0\0\0\0\0\0\x04\x40", 8);  // 2.5
    const std::string list = "F" + RawPeer::u32(3) + RawPeer::u32(4) + "List";
    const std::string text = "S" + RawPeer::u32(11) + "hello there";
    const std::string symbol = "Y" + RawPeer::u32(4) + "True";
    const std::string tokens = list + real + text + symbol + "E";
    const std::string stream = RawPeer::data_frame(tokens.substr(0, 3)) + message_frame(1) + RawPeer::data_frame("") +
                               RawPeer::data_frame(tokens.substr(3, 16)) + message_frame(2) + message_frame(3) +
                               RawPeer::data_frame(tokens.substr(19, 7)) + RawPeer::data_frame(tokens.substr(26));
    for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                  std::size_t{8}, std::size_t{13}}) {
        SCOPED_TRACE("pieces of " + std::to_string(cut) + " bytes (0: at once)");
        Environment e;
        MLINK link = open_link(e.env, {"-linkmode", "listen"});
        ASSERT_NE(link, nullptr);
        g_messages.clear();
        MLSetMessageHandler(link, record_message);
        RawPeer peer(MLName(link));
        ASSERT_TRUE(peer.write(RawPeer::hello()));
        ASSERT_TRUE(MLConnect(link));
        // Joined however the test ends: the stream is short, so writing it never blocks.
        std::jthread writer([&] {
            if (cut == 0) {
                peer.write(stream);
                return;
            }
            for (std::size_t at = 0; at < stream.size(); at += cut) {
                peer.write(stream.substr(at, cut));
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        ASSERT_EQ(MLNextPacket(link), RETURNPKT);
        MLTokenView view{};
        ASSERT_TRUE(MLGetTokenView(link, &view));
        EXPECT_EQ(view.type, MLTKFUNC);
        EXPECT_EQ(view.count, 3);
        EXPECT_EQ(text_of(view), "List");
        ASSERT_TRUE(MLGetTokenView(link, &view));
        EXPECT_EQ(view.type, MLTKREAL);
        EXPECT_EQ(view.real, 2.5);
        ASSERT_TRUE(MLGetTokenView(link, &view));
        EXPECT_EQ(view.type, MLTKSTR);
        EXPECT_EQ(text_of(view), "hello there");
        ASSERT_TRUE(MLGetTokenView(link, &view));
        EXPECT_EQ(view.type, MLTKSYM);
        EXPECT_EQ(text_of(view), "True");
        EXPECT_FALSE(MLGetTokenView(link, &view));
        EXPECT_EQ(MLError(link), MLEGETENDPACKET);
        writer.join();
        EXPECT_EQ(g_messages, (std::vector<int>{1, 2, 3}));
        MLClose(link);
    }
}

}  // namespace
