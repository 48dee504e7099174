/*
 * A small HTTP server on the loopback address that plays fixed replies, some of them broken on
 * purpose. One thread accepts connections and starts a worker for each; the worker reads one
 * request, records it, picks a reply by path and closes the socket. Routes set by a test win over
 * the built-in paths. The recorded requests and the routes are shared between threads and guarded
 * by mutex_. Waits for input last at most 20 ms at a time, so threads notice stopping_ and the
 * destructor can join them.
 */
#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace engine::test {

namespace {

// Returns a socket that is bound but not yet listening; the caller must close it.
int BindLoopback() {
    // A proxy from the machine's environment must not stand between the client and this loopback server.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers in parallel runs do not collide.
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        throw std::runtime_error("bind failed");
    }
    return fd;
}

// Asks the system for the port, because the one passed to bind was 0.
int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

void SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error; a SIGPIPE would by default end the whole test process.
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        // The client may hang up early, for example when a body passes its cap, so the rest is
        // dropped quietly.
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// Each extra header must bring its own line end, since the blank line that closes the head follows
// directly.
void Respond(int fd, int status, const std::string& reason, const std::string& body,
             const std::string& extraHeaders = "") {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders +
            "\r\n";
    SendAll(fd, head + body);
}

// Finds a header by name, ignoring case. The colon must come right after the name, so a longer
// name with the same beginning does not match. A missing header and an empty one both give an
// empty string.
std::string HeaderValue(const std::string& head, const std::string& name) {
    size_t start = 0;
    while (start < head.size()) {
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(start, end - start);
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            // For "Content-Length: 12" the name has 14 characters, so the search starts at index
            // 15, skips the space and returns "12".
            size_t value = line.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? "" : line.substr(value);
        }
        start = end + 2;
    }
    return {};
}

}  // namespace

TestHttpServer::TestHttpServer() {
    listenFd_ = BindLoopback();
    port_ = PortOf(listenFd_);
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns; the system queues it until it is accepted.
    listen(listenFd_, 16);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// The order matters. The accept thread is joined first because it adds to workers_, which can then
// be walked without a lock, and the listening socket is closed last because that thread polls it.
TestHttpServer::~TestHttpServer() {
    stopping_ = true;
    acceptThread_.join();
    for (auto& worker : workers_) worker.join();
    close(listenFd_);
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Returns a copy made under the lock, so a test can read it while workers go on recording.
std::vector<ReceivedRequest> TestHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// The port was just handed out and released without ever listening, so a connection to it is
// refused.
int TestHttpServer::ClosedPort() {
    int fd = BindLoopback();
    int port = PortOf(fd);
    close(fd);
    return port;
}

void TestHttpServer::AcceptLoop() {
    while (!stopping_) {
        pollfd entry{listenFd_, POLLIN, 0};
        // A timeout gives 0 and an error a negative value; both go back to check stopping_.
        if (poll(&entry, 1, 20) <= 0) continue;
        int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        ++connections_;
        // The worker takes over the socket, and Serve closes it.
        workers_.emplace_back([this, fd] { Serve(fd); });
    }
}

// Collects bytes until the head and the announced body are in. Returns false if the client closes
// first or the server stops before the head is complete.
bool TestHttpServer::ReadRequest(int fd, ReceivedRequest& request) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t need = 0;
    while (!stopping_) {
        if (headEnd != std::string::npos && data.size() >= need) break;
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 20) <= 0) continue;
        ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
        // The head may arrive in pieces, so all data so far is searched. For "GET /ok HTTP/1.1"
        // and a blank line, headEnd is 16 and need is 20, as there is no body.
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string length = HeaderValue(data.substr(0, headEnd + 2), "Content-Length");
            need = headEnd + 4 + (length.empty() ? 0 : std::stoul(length));
        }
    }
    if (headEnd == std::string::npos) return false;
    std::string head = data.substr(0, headEnd + 2);
    size_t space = head.find(' ');
    size_t secondSpace = head.find(' ', space + 1);
    request.method = head.substr(0, space);
    // In "POST /echo HTTP/1.1" the spaces are at 4 and 10, so this takes 5 characters from index
    // 5, "/echo".
    request.path = head.substr(space + 1, secondSpace - space - 1);
    request.contentType = HeaderValue(head, "Content-Type");
    request.body = data.substr(headEnd + 4, need - headEnd - 4);
    return true;
}

// Keeps the connection open without answering. Input is read and dropped until the client closes,
// an error occurs or the server stops.
void TestHttpServer::WaitForClose(int fd) {
    char buffer[256];
    while (!stopping_) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, 20) > 0 && recv(fd, buffer, sizeof(buffer), 0) <= 0) return;
    }
}

// Replaces an earlier route for the same path. Status 0 means that no answer is ever sent.
void TestHttpServer::SetRoute(const std::string& path, int status, std::string body, bool cutShort) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{status, std::move(body), cutShort};
}

void TestHttpServer::Serve(int fd) {
    ReceivedRequest request;
    if (ReadRequest(fd, request)) {
        {
            // Recorded before the reply goes out, so a test that has seen the reply also finds the
            // request in the list.
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const std::string& path = request.path;
        // A copy, so the lock is not held while sending or waiting, which would stall the other
        // workers.
        std::optional<Route> route;
        {
            std::lock_guard lock(mutex_);
            if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
        }
        if (route && route->status == 0) {
            WaitForClose(fd);
        } else if (route && route->cutShort) {
            // Announces more than it sends: 13 bytes are announced as 27, and the added 1 makes
            // even an empty body fall short.
            SendAll(fd, "HTTP/1.1 " + std::to_string(route->status) + " X\r\nContent-Length: " +
                            std::to_string(route->body.size() * 2 + 1) + "\r\n\r\n" + route->body);
        } else if (route) {
            Respond(fd, route->status, "X", route->body);
        } else if (path == "/ok") {
            Respond(fd, 200, "OK", "hello from ok", "X-Test: yes\r\n");
        } else if (path == "/echo") {
            Respond(fd, 200, "OK", request.body);
        } else if (path == "/fail") {
            Respond(fd, 500, "Internal Server Error", "server broke");
        } else if (path == "/slow") {
            WaitForClose(fd);
        } else if (path == "/redirect") {
            Respond(fd, 302, "Found", "", "Location: /ok\r\n");
        } else if (path == "/loop") {
            Respond(fd, 302, "Found", "", "Location: /loop\r\n");
        } else if (path == "/cut-headers") {
            SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Le");
        } else if (path.starts_with("/sized/")) {
            // The prefix has 7 characters, so "/sized/1000" leaves "1000" and gives a body of that
            // many bytes.
            Respond(fd, 200, "OK", std::string(std::stoul(path.substr(7)), 'b'));
        } else if (path.starts_with("/stream/")) {
            // Without a Content-Length the client learns the end of the body only from the close
            // below.
            SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
                            std::string(std::stoul(path.substr(8)), 's'));
        } else if (path == "/to-file") {
            Respond(fd, 302, "Found", "", "Location: file:///etc/hostname\r\n");
        } else {
            Respond(fd, 404, "Not Found", "no such page");
        }
    }
    close(fd);
}

}  // namespace engine::test
