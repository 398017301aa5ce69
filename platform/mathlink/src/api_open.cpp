// Environment, opening and closing links, names and callbacks.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "errors.h"
#include "launch.h"
#include "link.h"
#include "link_options.h"
#include "link_secret.h"
#include "socket_io.h"
#include "transport.h"

using namespace ml;

namespace {

MLINK refuse(MLENV env, int* error, long code, std::string text) {
    env->last_open_error = code;
    env->last_open_text = std::move(text);
    *error = static_cast<int>(code);
    return nullptr;
}

bool open_listener(Protocol protocol, const std::string& name, Listener& listener, TransportError& te) {
    return protocol == Protocol::TCPIP ? listen_tcp(name, listener, te) : listen_local(name, listener, te);
}

// A link given a secret (in its environment) proves it in the greeting; a connector
// brings the nonce it challenges its listener with.
bool take_secret(MLink& link, Mode mode, TransportError& te) {
    std::optional<LinkSecret> secret;
    std::string why;
    if (!take_secret_from_environment(secret, why)) {
        te = {MLEARGV, why};
        return false;
    }
    if (!secret) return true;
    link.proof = std::make_unique<LinkProof>();
    link.proof->secret = *secret;
    if (mode == Mode::Connect && !random_bytes(link.proof->nonce, why)) {
        te = {MLECONNECT, "making a challenge for the link's listener: " + why};
        return false;
    }
    return true;
}

// A launched link's secret is made afresh, for this link and its program alone.
bool make_launch_secret(MLink& link, std::string& setting, TransportError& te) {
    link.proof = std::make_unique<LinkProof>();
    std::string why;
    if (!random_bytes(link.proof->secret, why)) {
        te = {MLELAUNCH, "making the secret of a launched link: " + why};
        return false;
    }
    setting = std::string(kSecretVariable) + "=" + secret_text(link.proof->secret);
    return true;
}

void adopt_listener(MLink& link, Listener& listener) {
    link.listen_fd = std::move(listener.fd);
    link.name = listener.name;
    link.socket_path = listener.socket_path;
    link.private_dir = listener.private_dir;
    link.connection = Connection::Listening;
}

}  // namespace

extern "C" {

MLENV MLInitialize(void*) {
    return new (std::nothrow) MLEnvironment;
}

void MLDeinitialize(MLENV env) {
    delete env;
}

MLINK MLOpenArgcArgv(MLENV env, int argc, char** argv, int* error) {
    int ignored = 0;
    if (!error) error = &ignored;
    *error = MLEOK;
    if (!env) {
        *error = MLEINIT;
        return nullptr;
    }
    LinkOptions options;
    OptionsError oe;
    if (!parse_link_options(argc, argv, options, oe)) return refuse(env, error, oe.code, oe.text);

    // Not value-initialised: that zeroed the 256 KiB send buffer, whose 64 pages
    // then each took a first-touch fault (0.7 ms of every open on the benchmark
    // machines); the buffer is written before it is sent.
    auto link = std::make_unique_for_overwrite<MLink>();
    link->env = env;
    TransportError te;
    switch (options.mode) {
        case Mode::Listen: {
            if (!take_secret(*link, options.mode, te)) return refuse(env, error, te.code, te.text);
            Listener listener;
            if (!open_listener(options.protocol, options.name.value_or(""), listener, te))
                return refuse(env, error, te.code, te.text);
            adopt_listener(*link, listener);
            break;
        }
        case Mode::Connect: {
            if (!take_secret(*link, options.mode, te)) return refuse(env, error, te.code, te.text);
            bool ok = options.protocol == Protocol::TCPIP ? connect_tcp(*options.name, link->fd, te)
                                                          : connect_local(*options.name, link->fd, te);
            if (!ok) return refuse(env, error, te.code, te.text);
            link->name = *options.name;
            // Greet at once, so the listener's MLConnect need not wait for our first use.
            link->connection = Connection::Connecting;
            if (!link->greet_if_connected()) return refuse(env, error, link->error, link->error_message);
            break;
        }
        case Mode::Launch: {
            std::string secret_setting;
            if (!make_launch_secret(*link, secret_setting, te)) return refuse(env, error, te.code, te.text);
            Listener listener;
            if (!open_listener(options.protocol, "", listener, te)) return refuse(env, error, te.code, te.text);
            std::string why;
            pid_t pid = launch_program(
                *options.name,
                {"-linkmode", "connect", "-linkprotocol", protocol_word(options.protocol), "-linkname", listener.name},
                secret_setting, why);
            adopt_listener(*link, listener);
            if (!pid) {
                remove_local_names(link->socket_path, link->private_dir);
                return refuse(env, error, MLELAUNCH, "launching a program for the link: " + why);
            }
            link->launched = pid;
            link->launched_command = *options.name;
            if (!link->connect_and_greet()) {
                remove_local_names(link->socket_path, link->private_dir);
                return refuse(env, error, link->error, link->error_message);
            }
            break;
        }
    }
    return link.release();
}

int MLConnect(MLINK link) {
    return link && link->error == MLEOK && link->connect_and_greet();
}

void MLClose(MLINK link) {
    if (!link) return;
    // A link still proving its secret waits for its peer's proof only to send what waits to go.
    const bool pending = link->out_len > kFrameHeaderSize || link->frame_end;
    if (link->usable() &&
        (link->connection == Connection::Connected || (link->connection == Connection::Proving && pending)))
        link->flush_out();
    if (link->fd) shutdown_socket(link->fd.get());
    remove_local_names(link->socket_path, link->private_dir);
    for (const char* text : link->owned_texts) ml::TextBuffers::release(text);
    ml::TextBuffers::release(link->newest_text);
    delete link;
}

const char* MLName(MLINK link) {
    return link ? link->name.c_str() : nullptr;
}

long MLLaunchedProcessID(MLINK link) {
    return link ? static_cast<long>(link->launched) : 0;
}

const char* MLErrorString(MLENV env, long code) {
    if (env && code != MLEOK && code == env->last_open_error && !env->last_open_text.empty())
        return env->last_open_text.c_str();
    return error_text(code);
}

int MLAlert(MLENV, const char* message) {
    std::fprintf(stderr, "%s\n", message ? message : "");
    return 1;
}

int MLSetYieldFunction(MLINK link, MLYieldFunctionObject yield) {
    if (!link) return 0;
    link->yield = yield;
    return 1;
}

int MLSetMessageHandler(MLINK link, MLMessageHandlerObject handler) {
    if (!link) return 0;
    link->handler = handler;
    link->poll_incoming();  // hands over messages that came before
    return 1;
}

int MLError(MLINK link) {
    return link ? static_cast<int>(link->error) : MLEBADPARAM;
}

int MLClearError(MLINK link) {
    if (!link) return 0;
    if (error_is_fatal(link->error) || link->connection == Connection::Dead) return 0;
    link->error = MLEOK;
    link->error_message.clear();
    link->sync_put_limit();
    link->sync_rx_end();
    return 1;
}

const char* MLErrorMessage(MLINK link) {
    if (!link) return error_text(MLEBADPARAM);
    return link->error_message.empty() ? error_text(link->error) : link->error_message.c_str();
}

}  // extern "C"
