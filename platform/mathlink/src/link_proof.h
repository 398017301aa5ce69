// What a link with a secret keeps of the proof between waits, so that a wait the
// yield function ends can be taken up again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "proof.h"
#include "unique_fd.h"

namespace ml {

// A peer's whole greeting: its flagged hello and nonce, then (a connector's) its proof.
inline constexpr std::size_t kProvenGreetingSize = kProvingHelloSize + kProofSize;
using GreetingBytes = std::array<std::uint8_t, kProvenGreetingSize>;

// A peer that a listener took and whose proof is not in yet.
struct ProvingPeer {
    UniqueFd fd;
    Nonce nonce{};  // the listener's challenge to it
    GreetingBytes received{};
    std::size_t have = 0;
};

// Peers that may prove at once: a stranger that connects and says nothing keeps
// no one else out. Past this many, the one waiting longest is dropped.
inline constexpr std::size_t kMostProvingPeers = 16;

struct LinkProof {
    LinkSecret secret{};
    // A connector's: its challenge, what the listener sent, how much of its own proof is out.
    Nonce nonce{};
    GreetingBytes received{};
    std::size_t have = 0;
    std::size_t proof_sent = 0;
    // A listener's.
    std::vector<ProvingPeer> peers;
};

}  // namespace ml
