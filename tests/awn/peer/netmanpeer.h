#pragma once
// A network manager for tests: answers discovery datagrams with configured
// replies, accepts TCP connections, frames the client's telegrams by their
// kind byte and lengths, and lets a test answer, stall or cut connections.
// It runs one thread of its own; every public function is thread-safe.
// See README.md in this folder.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace awntest {

// The length of the telegram at the start of `bytes`, from its kind byte and
// length fields: 0 while more bytes are needed to tell, -1 for an unknown
// kind.
long telegramLength(const std::string &bytes);

// A 40-byte telegram header: kind, version, sender, receiver (blank-padded
// to 10) and a 14-character time text.
std::string telegramHeader(char kind, const std::string &version, const std::string &sender,
                           const std::string &receiver, const std::string &time = "20240701120000");

// `text` cut or blank-padded to `width`.
std::string field(const std::string &text, size_t width);

// A data telegram ('S'): header, type, subtype, blank keys, number and text,
// data kind, the data's length and the data.
std::string dataTelegram(char type, char subtype, char dataKind, const std::string &data,
                         const std::string &version = "03.00", const std::string &time = "20240701120000");

// A message telegram ('E') with a 4-digit number, severity and text.
std::string messageTelegram(int number, char severity, const std::string &text,
                            const std::string &version = "03.00");

// A file block ('B') marked 'E' (last) or 'N', with the size of `bytes` as
// its count unless `count` gives the 4 characters.
std::string blockTelegram(bool last, const std::string &bytes, const std::string &count = "");

class NetmanPeer
{
public:
    // Called on the peer's thread for every complete telegram of connection
    // `conn`; it may call send() and closeConnection().
    using Handler = std::function<void(int conn, const std::string &telegram)>;

    NetmanPeer();
    ~NetmanPeer();
    NetmanPeer(const NetmanPeer &) = delete;
    NetmanPeer &operator=(const NetmanPeer &) = delete;

    // Listens for discovery requests on UDP `port` (all addresses) and
    // answers each with `replies`, one datagram each, in order (none: stays
    // silent). False when the port cannot be bound.
    bool startDiscovery(const std::vector<std::string> &replies, uint16_t port = 23232);
    void setReplies(const std::vector<std::string> &replies);
    // The discovery datagrams received so far.
    std::vector<std::string> requests() const;

    // Accepts TCP connections on `port` (all addresses).
    bool startListener(uint16_t port = 23232);
    void setHandler(Handler handler);

    // Waits for the next accepted connection: its number (0, 1, ...), or -1
    // after `timeoutMs`.
    int waitForConnection(int timeoutMs);
    // The local address text the client connected to.
    std::string localAddress(int conn) const;

    // The telegrams received on `conn`; waits until there are `count` of
    // them (false after `timeoutMs`).
    std::vector<std::string> telegrams(int conn) const;
    bool waitForTelegrams(int conn, size_t count, int timeoutMs) const;
    // Bytes after the last whole telegram (a cut or unframeable tail).
    std::string pending(int conn) const;

    // True once the client has closed `conn`; waits up to `timeoutMs`.
    bool waitForClientClose(int conn, int timeoutMs) const;

    // Sends raw bytes on `conn`; in `chunk`-byte pieces with `pauseMs`
    // between them when `chunk` > 0.
    bool send(int conn, const std::string &bytes, size_t chunk = 0, int pauseMs = 0);
    // Closes `conn` from the manager's side.
    void closeConnection(int conn);
    // Answers every request telegram ('R') that the client sends with the
    // next of `answers` on the same connection, until they run out.
    void answerRequests(const std::vector<std::string> &answers);
    // Stops (true) or resumes reading from the connections: a stalled
    // manager lets the client's data pile up unread.
    void setStalled(bool stalled);

private:
    struct Connection
    {
        int fd = -1;
        std::string local;
        std::string buffer;
        std::vector<std::string> telegrams;
        bool clientClosed = false;
        bool managerClosed = false;
    };

    void run();
    void wake();
    void readDiscovery(int fd);
    void accept(int listenFd);
    void readConnection(int conn);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::thread m_thread;
    int m_wake[2] = {-1, -1};
    bool m_stop = false;
    bool m_stalled = false;
    int m_udp = -1;
    int m_listen = -1;
    std::vector<std::string> m_replies;
    std::vector<std::string> m_requests;
    std::vector<Connection> m_conns;
    size_t m_accepted = 0; // connections handed out by waitForConnection
    Handler m_handler;
    std::deque<std::string> m_answers;
};

} // namespace awntest
