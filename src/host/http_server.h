#pragma once

// A small HTTP/1.1 server for the browser mode. It listens on 127.0.0.1 only,
// runs one thread per connection, keeps connections alive, reads bodies by
// Content-Length only, and bounds every request's size, the idle time between
// requests and the whole time of a request's head and body.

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
    std::size_t maxBodyBytes = kMaxRequestBodyBytes;
    // How long a kept-alive connection may wait for its next request.
    int idleTimeoutSeconds = 60;
    // How long a request may take from its first byte to the end of its body,
    // and its answer from its first byte to its last; a client that sends or
    // reads a byte now and then is cut off all the same.
    int requestTimeoutSeconds = 10;
    // When every connection is taken, a new one replaces the one that has
    // waited longest for a request (idle or still sending it) or whose answer
    // has stalled (a client that does not read it); only when every
    // connection is being answered is the new one refused (503).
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
  // threads. A handler still running finishes and its answer is sent; a
  // request received after the stop began is answered 503 unhandled.
  void stop();

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
    // Whether the handler runs for a request of this connection, or its
    // answer is being sent.
    std::atomic<bool> handling{false};
    // Whether its answer is being sent (then waitingSince is when the last
    // piece of it left).
    std::atomic<bool> sending{false};
    // Replaced by a newer connection: no longer counted.
    std::atomic<bool> evicted{false};
    // When it began waiting for its current request (steady clock, ns).
    std::atomic<std::int64_t> waitingSince{0};
  };

  void acceptLoop();
  void serve(Connection& connection);
  void reap(bool all);
  // Under mutex_: whether a connection may be taken for a new one (then it
  // is shut down).
  bool makeRoom();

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
// blank line that ends it; lines end with CRLF). Gives the status to answer
// when it is malformed (400, 505), else 0 and fills method, target, version ("HTTP/1.1") and
// headers (names in lower case).
int parseRequestHead(std::string_view head, HttpRequest& request, std::string& target,
                     std::string& version);

// What the whole head of a request tells the server.
struct RequestHead {
  // 0 for a request to handle, else the status to answer it with and why.
  int status = 0;
  std::string_view error;
  std::size_t bodyLength = 0;
  // Whether the connection stays open after the answer.
  bool keepAlive = false;
};

// Checks the head of one request (everything before the blank line that ends
// it) within the limits and fills the request from it, the body aside: the
// request line, the headers, the decoded target, and the framing of the body
// (Content-Length only).
RequestHead readRequestHead(std::string_view head, const HttpServer::Limits& limits,
                            HttpRequest& request);

}  // namespace calepa
