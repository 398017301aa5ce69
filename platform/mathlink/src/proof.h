// Proving the link's secret in the greeting, by challenge and response.
//
// Each side sends its greeting flagged kHelloProves and a fresh nonce. The
// connector then proves first: HMAC-SHA256(secret, its role, both nonces). Only a
// listener that has checked that proof answers with its own, so a stranger that
// connects learns nothing but a random nonce; a stranger that listens gets a proof
// bound to a nonce of the connector's and one of its own, which no listener
// accepts again.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "handshake.h"
#include "link_secret.h"

namespace ml {

inline constexpr std::size_t kNonceSize = 32;
inline constexpr std::size_t kProofSize = 32;
using Nonce = std::array<std::uint8_t, kNonceSize>;
using Proof = std::array<std::uint8_t, kProofSize>;

enum class Role { Listener, Connector };

// The greeting of a side with a secret: the flagged hello, then its nonce.
inline constexpr std::size_t kProvingHelloSize = kHelloSize + kNonceSize;
std::array<std::uint8_t, kProvingHelloSize> make_proving_hello(const Nonce& nonce);

// Checks the hello at the front of a peer's greeting, as soon as it is in: false
// with `why` set when it is no greeting or does not offer a proof.
bool check_proving_hello(std::span<const std::uint8_t, kHelloSize> hello, std::string& why);

// What `prover` sends to prove that it knows the secret.
Proof make_proof(const LinkSecret& secret, Role prover, const Nonce& listener_nonce, const Nonce& connector_nonce);

// In time independent of where they differ.
bool same_proof(std::span<const std::uint8_t, kProofSize> a, std::span<const std::uint8_t, kProofSize> b);

}  // namespace ml
