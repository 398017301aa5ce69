// The greeting of a link with a secret, on its sockets: a listener takes peers
// until one proves that it knows the secret; a connector proves, then checks the
// listener's proof (proof.h has the order, and why).
#include <algorithm>

#include "errors.h"
#include "link.h"
#include "socket_io.h"
#include "transport.h"

using namespace ml;

namespace {

static_assert(1 + kMostProvingPeers <= kMostSocketWaits, "a listener waits on its socket and every proving peer");

Nonce nonce_in(const GreetingBytes& greeting) {
    Nonce nonce;
    std::copy_n(greeting.begin() + kHelloSize, kNonceSize, nonce.begin());
    return nonce;
}

std::span<const std::uint8_t, kHelloSize> hello_in(const GreetingBytes& greeting) {
    return std::span<const std::uint8_t, kHelloSize>(greeting.data(), kHelloSize);
}

std::span<const std::uint8_t, kProofSize> proof_in(const GreetingBytes& greeting) {
    return std::span<const std::uint8_t, kProofSize>(greeting.data() + kProvingHelloSize, kProofSize);
}

}  // namespace

bool MLink::accept_proven_peer() {
    const auto start = Clock::now();
    auto last_yield = start;
    auto& peers = proof->peers;
    while (true) {
        // A round takes no more than there is room for, so that a flood of connections
        // cannot keep it from hearing the peers it has.
        TransportError te;
        for (std::size_t taken = 0; taken < kMostProvingPeers; ++taken) {
            const SocketHandle peer = accept_peer(listen_fd.get(), te);
            if (peer == kNoSocket) break;
            admit_proving_peer(UniqueFd(peer));
        }
        if (te.code) return fail(te.code, te.text);
        for (std::size_t i = 0; i < peers.size();) {
            switch (hear_proving_peer(peers[i])) {
                case Heard::Waiting: ++i; break;
                case Heard::Dropped: peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i)); break;
                case Heard::Proven: return adopt_proven_peer(peers[i]);
            }
        }
        SocketWait waits[kMostSocketWaits];
        int count = 0;
        waits[count++] = {listen_fd.get(), kReadable, 0};
        for (const ProvingPeer& peer : peers) waits[count++] = {peer.fd.get(), kReadable, 0};
        const int woke = wait_sockets(waits, count, kWaitSliceMs);
        if (woke < 0) return fail(MLEACCEPT, "waiting for the link's peer: " + socket_error_text());
        if (!keep_waiting(start, last_yield, woke == 0)) return false;
    }
}

void MLink::admit_proving_peer(UniqueFd socket) {
    auto& peers = proof->peers;
    if (peers.size() == kMostProvingPeers) peers.erase(peers.begin());
    ProvingPeer peer;
    peer.fd = std::move(socket);
    std::string why;
    if (!random_bytes(peer.nonce, why)) return;  // the peer is dropped; a later one may fare better
    // A new connection has room for these few bytes: one that does not is no peer to wait on.
    const auto greeting = make_proving_hello(peer.nonce);
    const IoResult written = send_some(peer.fd.get(), greeting.data(), greeting.size());
    if (written.outcome != IoOutcome::Moved || written.bytes != greeting.size()) return;
    peers.push_back(std::move(peer));
}

MLink::Heard MLink::hear_proving_peer(ProvingPeer& peer) {
    while (peer.have < kProvenGreetingSize) {
        // No further than the hello at first: a peer that is no link is dropped before more is awaited.
        const std::size_t until = peer.have < kHelloSize ? kHelloSize : kProvenGreetingSize;
        const IoResult r = receive_some(peer.fd.get(), peer.received.data() + peer.have, until - peer.have);
        if (r.outcome == IoOutcome::WouldBlock) return Heard::Waiting;
        if (r.outcome != IoOutcome::Moved) return Heard::Dropped;
        peer.have += r.bytes;
        std::string why;
        if (peer.have == kHelloSize && !check_proving_hello(hello_in(peer.received), why)) return Heard::Dropped;
    }
    const Proof expected = make_proof(proof->secret, Role::Connector, peer.nonce, nonce_in(peer.received));
    return same_proof(expected, proof_in(peer.received)) ? Heard::Proven : Heard::Dropped;
}

bool MLink::adopt_proven_peer(ProvingPeer& peer) {
    const Proof mine = make_proof(proof->secret, Role::Listener, peer.nonce, nonce_in(peer.received));
    fd = std::move(peer.fd);
    proof.reset();  // the other peers with it
    listen_fd.reset();
    // The name has served: gone now, it outlives no end of this process, not even a kill.
    remove_local_names(socket_path, private_dir);
    socket_path.clear();
    private_dir.clear();
    connection = Connection::Connected;
    parser.greeted_elsewhere();
    std::size_t done = 0;
    return send_all(mine.data(), mine.size(), done, "sending the proof of the link's secret");
}

bool MLink::receive_for_proof(std::size_t size) {
    while (proof->have < size) {
        const IoResult r = receive_some(fd.get(), proof->received.data() + proof->have, size - proof->have);
        switch (r.outcome) {
            case IoOutcome::Moved: proof->have += r.bytes; break;
            case IoOutcome::WouldBlock:
                if (!wait(fd.get(), kReadable)) return false;
                break;
            case IoOutcome::PeerGone:
                // A listener that has our proof and closes has refused it.
                if (proof->have >= kProvingHelloSize)
                    return fail(MLEAUTH,
                                "the listener refused this side's proof of the link's secret and closed the link "
                                "(were both given the same secret?)");
                return fail(MLEDEAD, "the peer closed the link before greeting");
            case IoOutcome::Failed: return fail(MLEDEAD, "reading from the link: " + socket_error_text());
        }
    }
    return true;
}

bool MLink::prove_to_listener() {
    if (!receive_for_proof(kHelloSize)) return false;
    std::string why;
    if (!check_proving_hello(hello_in(proof->received), why))
        return fail(MLEAUTH, "the listener did not prove that it knows the link's secret: " + why);
    if (!receive_for_proof(kProvingHelloSize)) return false;
    const Nonce listener_nonce = nonce_in(proof->received);
    const Proof mine = make_proof(proof->secret, Role::Connector, listener_nonce, proof->nonce);
    if (!send_all(mine.data(), mine.size(), proof->proof_sent, "sending the proof of the link's secret")) return false;
    if (!receive_for_proof(kProvenGreetingSize)) return false;
    const Proof expected = make_proof(proof->secret, Role::Listener, listener_nonce, proof->nonce);
    if (!same_proof(expected, proof_in(proof->received)))
        return fail(MLEAUTH,
                    "the listener did not prove that it knows the link's secret: its proof is wrong, so it is not "
                    "the peer that was given the secret");
    proof.reset();
    connection = Connection::Connected;
    parser.greeted_elsewhere();
    return true;
}
