// The proof of a link's secret, without sockets: SHA-256 and HMAC against their
// published test vectors, and what binds a proof to its role and its nonces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hmac_sha256.h"
#include "proof.h"
#include "sha256.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string hex_of(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

TEST(LinkProofCrypto, Sha256GivesTheFips180Digests) {
    const struct {
        const char* name;
        Bytes message;
        const char* digest;
    } cases[] = {
        {"empty", {}, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"one block", bytes_of("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", bytes_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"896 bits",
         bytes_of(
             "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopq"
             "rstnopqrstu"),
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {"a million a", Bytes(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex_of(ml::sha256(c.message)), c.digest);
        // In pieces of every size across block ends, the same digest.
        for (std::size_t piece : {1u, 3u, 55u, 64u, 65u}) {
            ml::Sha256 hash;
            for (std::size_t at = 0; at < c.message.size(); at += piece)
                hash.update(std::span(c.message).subspan(at, std::min(piece, c.message.size() - at)));
            EXPECT_EQ(hex_of(hash.finish()), c.digest) << "in pieces of " << piece;
        }
    }
}

TEST(LinkProofCrypto, HmacSha256GivesTheRfc4231Results) {
    const struct {
        int number;
        Bytes key;
        Bytes data;
        const char* mac;  // case 5 gives only the first 128 bits
    } cases[] = {
        {1, Bytes(20, 0x0b), bytes_of("Hi There"), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {2, bytes_of("Jefe"), bytes_of("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {3, Bytes(20, 0xaa), Bytes(50, 0xdd), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {4,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25},
         Bytes(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {5, Bytes(20, 0x0c), bytes_of("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b"},
        {6, Bytes(131, 0xaa), bytes_of("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {7, Bytes(131, 0xaa),
         bytes_of("This is a test using a larger than block-size key and a larger than block-size data. The key needs "
                  "to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases) {
        const std::string mac = hex_of(ml::hmac_sha256(c.key, c.data));
        EXPECT_EQ(mac.substr(0, std::string(c.mac).size()), c.mac) << "RFC 4231 test case " << c.number;
    }
}

TEST(LinkProofCrypto, AProofHoldsOnlyForItsSecretRoleAndNonces) {
    ml::LinkSecret secret{}, other_secret{};
    other_secret[31] = 1;
    ml::Nonce listener{}, connector{}, other{};
    listener[0] = 1;
    connector[0] = 2;
    other[0] = 3;
    const ml::Proof proof = ml::make_proof(secret, ml::Role::Connector, listener, connector);
    EXPECT_TRUE(ml::same_proof(proof, ml::make_proof(secret, ml::Role::Connector, listener, connector)));
    const struct {
        const char* differs;
        ml::Proof proof;
    } others[] = {
        {"secret", ml::make_proof(other_secret, ml::Role::Connector, listener, connector)},
        {"role: a connector's proof reflected back as a listener's",
         ml::make_proof(secret, ml::Role::Listener, listener, connector)},
        {"listener's nonce: a proof replayed to another listener",
         ml::make_proof(secret, ml::Role::Connector, other, connector)},
        {"connector's nonce", ml::make_proof(secret, ml::Role::Connector, listener, other)},
        {"nonces swapped", ml::make_proof(secret, ml::Role::Connector, connector, listener)},
    };
    for (const auto& o : others) EXPECT_FALSE(ml::same_proof(proof, o.proof)) << o.differs;
    ml::Proof last_bit = proof;
    last_bit[31] ^= 1;
    EXPECT_FALSE(ml::same_proof(proof, last_bit));
}

TEST(LinkProofCrypto, OnlyAFlaggedGreetingOffersAProof) {
    ml::Nonce nonce{};
    const auto proving = ml::make_proving_hello(nonce);
    std::string why;
    EXPECT_TRUE(ml::check_proving_hello(std::span<const std::uint8_t, ml::kHelloSize>(proving.data(), 8), why));
    // A side given no secret refuses it, and a side given one refuses a plain greeting.
    EXPECT_FALSE(ml::check_hello(std::span<const std::uint8_t, ml::kHelloSize>(proving.data(), 8), why));
    EXPECT_NE(why.find("given none"), std::string::npos) << why;
    const auto plain = ml::make_hello();
    EXPECT_FALSE(ml::check_proving_hello(plain, why));
    EXPECT_NE(why.find("offers no proof"), std::string::npos) << why;
    const auto unknown_flag = ml::make_hello(2);
    EXPECT_FALSE(ml::check_hello(unknown_flag, why));
    EXPECT_NE(why.find("flags"), std::string::npos) << why;
}

}  // namespace
