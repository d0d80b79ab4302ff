#pragma once

// A small HTTP/1.1 server for the browser mode. It listens on 127.0.0.1 only,
// runs one thread per connection, keeps connections alive, reads bodies by
// Content-Length only, and bounds every request's size and idle time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "host/http.h"

namespace calepa {

class HttpServer {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  struct Limits {
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxBodyBytes = 64 * 1024 * 1024;
    int idleTimeoutSeconds = 60;
    int maxConnections = 64;
  };

  // Binds 127.0.0.1:port (0 picks a free port) and starts serving on threads
  // of its own. Throws std::system_error when the address cannot be bound.
  HttpServer(std::uint16_t port, Handler handler, Limits limits);
  HttpServer(std::uint16_t port, Handler handler)
      : HttpServer(port, std::move(handler), Limits{}) {}
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  std::uint16_t port() const { return port_; }

  // Closes the listening socket and every connection, and waits for their
  // threads. A handler still running finishes first.
  void stop();

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void acceptLoop();
  void serve(Connection& connection);
  void reap(bool all);

  Handler handler_;
  Limits limits_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::list<std::unique_ptr<Connection>> connections_;
};

// Parses the head of one request (request line and header lines, without the
// blank line that ends it). Gives the status to answer when it is malformed
// (400, 505), else 0 and fills method, target, version ("HTTP/1.1") and headers
// (names in lower case).
int parseRequestHead(std::string_view head, HttpRequest& request, std::string& target,
                     std::string& version);

}  // namespace calepa
