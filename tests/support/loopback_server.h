// An HTTP server on the loopback interface for the network tests: no test ever contacts an
// outside address.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace romp::testing {

// A TCP socket bound to a free port of 127.0.0.1; the port is returned in `port`.
inline int boundLoopbackSocket(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// An HTTP server on 127.0.0.1 for the tests, one connection after another: it answers each
// request with `answer`, or never answers (Silent), or sends `answer` and then a body of
// `floodBytes` bytes as fast as the client takes it (Flood).
class LoopbackServer {
public:
    enum Behaviour { Answer, Silent, Flood };
    explicit LoopbackServer(std::string answer, Behaviour b = Answer, size_t floodBytes = 0)
        : answer_(std::move(answer)), behaviour_(b), floodBytes_(floodBytes) {
        fd_ = boundLoopbackSocket(port_);
        listen(fd_, 4);
        thread_ = std::thread([this] {
            for (;;) {
                int c = accept(fd_, nullptr, nullptr);
                if (c < 0) return;
                serve(c);
            }
        });
    }
    ~LoopbackServer() {
        stopping_ = true;
        shutdown(fd_, SHUT_RDWR);
        if (int c = client_.load(); c >= 0) shutdown(c, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    std::string url(const std::string& path = "/probe") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }
    // The head (request line and headers) of every request so far, in order.
    std::vector<std::string> heads() const {
        std::lock_guard lock(m_);
        return heads_;
    }

private:
    void serve(int c) {
        client_ = c;
        char buf[2048];
        std::string req;
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) break;
            req.append(buf, size_t(n));
        }
        {
            std::lock_guard lock(m_);
            heads_.push_back(req.substr(0, req.find("\r\n\r\n")));
        }
        ++requests_;
        if (behaviour_ == Silent) {
            // Holds the connection open without a word until the test ends.
            while (!stopping_ && read(c, buf, sizeof buf) > 0) {
            }
        } else {
            bool ok = sendAll(c, answer_);
            std::string chunk(64 * 1024, 'x');
            for (size_t sent = 0; ok && behaviour_ == Flood && sent < floodBytes_; sent += chunk.size())
                ok = sendAll(c, chunk);
            // A graceful close: the answer is flushed and the client's end waited for, so that
            // no reset can cut the answer short on a loaded machine.
            shutdown(c, SHUT_WR);
            while (ok && !stopping_ && read(c, buf, sizeof buf) > 0) {
            }
        }
        client_ = -1;
        close(c);
    }
    // Sends all of `data` (a send may take only part of it).
    static bool sendAll(int c, const std::string& data) {
        for (size_t done = 0; done < data.size();) {
            ssize_t n = send(c, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

    std::string answer_;
    Behaviour behaviour_;
    size_t floodBytes_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<int> client_{-1};
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
    mutable std::mutex m_;
    std::vector<std::string> heads_;
    std::thread thread_;
};

// A port with nothing listening: the connection is refused at once.
// The socket stays bound, never listening, for the rest of the process: no other test's server,
// in this process or another run beside it, can take the port meanwhile.
inline std::string refusedUrl() {
    int port = 0;
    boundLoopbackSocket(port);
    return "http://127.0.0.1:" + std::to_string(port) + "/probe";
}

}  // namespace romp::testing
