#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::test {

/// One request as the test server received it.
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
};

/// A tiny HTTP/1.1 server on 127.0.0.1 with a free port, one thread per connection. Routes: "/ok" (200 with a
/// body and an "X-Test" header), "/echo" (200 with the request body), "/fail" (500 with a body), "/slow"
/// (never answers), "/redirect" (302 to "/ok"), "/loop" (302 to itself), "/to-file" (302 to a file url),
/// "/cut-headers" (closes inside the header block), "/sized/<n>" (n bytes with their length), "/stream/<n>"
/// (n bytes without a length, ended by the close); others 404.
class TestHttpServer {
public:
    /// Binds and starts serving.
    TestHttpServer();
    /// Stops serving and joins every thread.
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    /// The http url of the path on this server.
    std::string Url(const std::string& path) const;
    /// The port served.
    int Port() const { return port_; }
    /// Connections accepted so far.
    int Connections() const { return connections_; }
    /// The requests received so far, in order.
    std::vector<ReceivedRequest> Requests() const;

    /// Serves `body` with `status` at `path` from now on, ahead of the fixed routes. With `cutShort` the
    /// reply declares twice the body's length and closes after the body (a truncated download); status 0
    /// never answers.
    void SetRoute(const std::string& path, int status, std::string body, bool cutShort = false);

    /// A loopback port on which nothing listens.
    static int ClosedPort();

private:
    void AcceptLoop();
    void Serve(int fd);
    bool ReadRequest(int fd, ReceivedRequest& request);
    void WaitForClose(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    std::vector<std::thread> workers_;
    struct Route {
        int status;
        std::string body;
        bool cutShort;
    };
    std::map<std::string, Route> routes_;
    std::thread acceptThread_;
};

}  // namespace engine::test
