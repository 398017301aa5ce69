#include "proof.h"

#include <cstring>
#include <vector>

#include "hmac_sha256.h"

namespace ml {
namespace {

// Distinct per role, so that neither side's proof can be reflected back as the other's.
constexpr char kListenerLabel[] = "VLNK listener";
constexpr char kConnectorLabel[] = "VLNK connector";

}  // namespace

std::array<std::uint8_t, kProvingHelloSize> make_proving_hello(const Nonce& nonce) {
    std::array<std::uint8_t, kProvingHelloSize> greeting;
    const auto hello = make_hello(kHelloProves);
    std::memcpy(greeting.data(), hello.data(), kHelloSize);
    std::memcpy(greeting.data() + kHelloSize, nonce.data(), kNonceSize);
    return greeting;
}

bool check_proving_hello(std::span<const std::uint8_t, kHelloSize> hello, std::string& why) {
    std::uint16_t flags = 0;
    if (!read_hello(hello, flags, why)) return false;
    if (!(flags & kHelloProves)) {
        why = "the peer offers no proof that it knows the link's secret";
        return false;
    }
    return true;
}

Proof make_proof(const LinkSecret& secret, Role prover, const Nonce& listener_nonce, const Nonce& connector_nonce) {
    // The label with its NUL, then the two nonces of fixed size: no two inputs read alike.
    const char* label = prover == Role::Listener ? kListenerLabel : kConnectorLabel;
    const std::size_t label_size = std::strlen(label) + 1;
    std::vector<std::uint8_t> message(label, label + label_size);
    message.insert(message.end(), listener_nonce.begin(), listener_nonce.end());
    message.insert(message.end(), connector_nonce.begin(), connector_nonce.end());
    return hmac_sha256(secret, message);
}

bool same_proof(std::span<const std::uint8_t, kProofSize> a, std::span<const std::uint8_t, kProofSize> b) {
    volatile std::uint8_t difference = 0;
    for (std::size_t i = 0; i < kProofSize; ++i) difference = difference | (a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace ml
