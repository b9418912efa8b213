/*
 * Serves registered answers to an HTTP client over real sockets, from one background thread. The
 * constructor binds and listens before it starts that thread, so origin() is usable at once. The
 * thread accepts a client, handles it to the end and closes it before it takes the next. It shares
 * the answers and the request list with the test under one mutex, so answers can change while it
 * runs.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the updater tests: fixed answers by path, one request per
// connection. It stops when destroyed, and by itself after a minute at the latest.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelmarn::shell::testing {

class LocalHttpServer {
 public:
  struct Answer {
    int status = 200;
    std::string body;
    bool sendLength = true;  // false: the body ends when the connection closes (length unknown)
  };

  LocalHttpServer() {
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so tests running at the same time don't collide;
    // getsockname below reads back the chosen one.
    address.sin_port = 0;
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(socket_, 16);
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;
  ~LocalHttpServer() {
    // The thread must be joined before the socket closes, since serve() polls and accepts on it.
    // An idle thread sees stop_ within about 100 ms, the poll limit.
    stop_ = true;
    thread_.join();
    ::close(socket_);
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void answer(const std::string& path, Answer answer) {
    const std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
  }

  std::vector<std::string> requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
      pollfd waiting{socket_, POLLIN, 0};
      if (::poll(&waiting, 1, 100) <= 0) continue;
      const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      handle(client);
      ::close(client);
    }
  }

  void handle(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd readable{client, POLLIN, 0};
      if (::poll(&readable, 1, 2000) <= 0) return;
      const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) return;
      request.append(buffer, static_cast<std::size_t>(got));
    }
    // For "GET /kelmarn HTTP/1.1" start is 4 and the next space is at 12, so path is the 8
    // characters "/kelmarn".
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    Answer answer{404, "not here", true};
    {
      // The answer is copied under the lock and sent after its release, so a slow client doesn't
      // block answer() or requests(). Unregistered paths are recorded too.
      const std::lock_guard lock(mutex_);
      requests_.push_back(path);
      if (const auto found = answers_.find(path); found != answers_.end()) answer = found->second;
    }
    std::string response = "HTTP/1.1 " + std::to_string(answer.status) + (answer.status == 200 ? " OK" : " Error") +
                           "\r\nConnection: close\r\n";
    if (answer.sendLength) response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    response += "\r\n" + answer.body;
    std::size_t sent = 0;
    while (sent < response.size()) {
      // MSG_NOSIGNAL turns a client that hung up into a failed send; otherwise SIGPIPE could end
      // the whole test program.
      const ssize_t wrote = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (wrote <= 0) return;
      sent += static_cast<std::size_t>(wrote);
    }
  }

  int socket_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> requests_;
};

}  // namespace kelmarn::shell::testing
