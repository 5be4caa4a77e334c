#pragma once
// The loopback ports this process serves on (the local command server, the
// relay). A request of the host's own must never reach one of them: they obey
// whatever a program on the till asks, and a server the host talks to, or a
// redirect it answers with, must not be able to speak as such a program.

namespace http_fetch {

class ListeningPorts {
public:
    // A server calls these when it starts and stops listening on `port`.
    static void add(int port);
    static void remove(int port);

    static bool contains(int port);
};

}  // namespace http_fetch
