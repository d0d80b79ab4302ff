/*
 * Serves HTTP/1.x on the loopback address, with one thread accepting clients and one thread for
 * each connection. acceptLoop finds a place through makeRoom and starts serve, which reads a head,
 * has it checked by readRequestHead, reads the body, runs the handler and sends the answer, over
 * and over while the connection is kept alive. The connection list is guarded by mutex_, and the
 * handling, sending and waitingSince marks tell the other threads what a connection is doing. A
 * descriptor is closed by reap, after its thread has been joined.
 */
#include "host/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

namespace calepa {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char may hold.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool isTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

using SteadyClock = std::chrono::steady_clock;

// TimedOut is kept apart from Closed because serve answers 408 to a client that is late in the
// middle of a request, and nothing to one that has gone.
enum class Read : std::uint8_t { More, Closed, TimedOut };

// Reads more bytes into buffer, waiting until the deadline at most.
Read readMore(int fd, std::string& buffer, SteadyClock::time_point deadline) {
  char chunk[16384];
  for (;;) {
    // Rounded up, so that the last fraction of a millisecond becomes a wait of 1 ms rather than an
    // early timeout. A single poll is capped at a minute, which keeps the value within an int; the
    // loop then works out the time left again.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return Read::TimedOut;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 60'000)));
    if (polled < 0 && errno != EINTR) return Read::Closed;
    if (polled <= 0) continue;
    ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    // Readiness is only a hint: the non-blocking read may still find nothing, and then the wait
    // starts over under the same deadline.
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return Read::Closed;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return Read::More;
  }
}

std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
      .count();
}

// Sends all of data before the deadline, or gives up: a client that does not
// read its answer holds the connection no longer than one that does not send
// its request. `progress` is stamped with each piece that leaves, so that a
// stalled writer can be told from a slow one.
bool sendAll(int fd, std::string_view data, SteadyClock::time_point deadline,
             std::atomic<std::int64_t>* progress = nullptr) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE, which
    // would end the process by default.
    ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      data.remove_prefix(static_cast<std::size_t>(sent));
      if (progress != nullptr) *progress = steadyNanoseconds();
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    // The clock is consulted only when the socket is full. A deadline that is already past
    // therefore means "send what fits now, without waiting", which acceptLoop uses for its
    // refusals.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return false;
    pollfd ready{fd, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 60'000)));
    if (polled < 0 && errno != EINTR) return false;
    if (polled > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  }
  return true;
}

// The first line feed from `from` to `end` that no carriage return precedes.
bool hasBareLineFeed(std::string_view buffer, std::size_t from, std::size_t end) {
  // A missing line feed gives npos, which is never below end, so the loop stops. The look back may
  // reach before `from`: a "\r" that ended one read still pairs with the "\n" that starts the
  // next.
  for (std::size_t i = buffer.find('\n', from); i < end; i = buffer.find('\n', i + 1)) {
    if (i == 0 || buffer[i - 1] != '\r') return true;
  }
  return false;
}

std::string serialise(const HttpResponse& response, bool keepAlive, bool withBody) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " ";
  out += reasonPhrase(response.status);
  out += "\r\n";
  if (!response.contentType.empty()) out += "Content-Type: " + response.contentType + "\r\n";
  // The length is that of the body even when the body is left out, so an answer to HEAD announces
  // what GET would send.
  out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
  out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  out += "\r\n";
  if (withBody) out += response.body;
  return out;
}

HttpResponse plainError(int status, std::string_view message) {
  HttpResponse response;
  response.status = status;
  response.contentType = "text/plain; charset=utf-8";
  response.body = std::string(message) + "\n";
  return response;
}

}  // namespace

// Gives 0 when the head is well formed, otherwise the status to refuse it with. The head comes
// without its final blank line, so the last field may have no line end.
int parseRequestHead(std::string_view head, HttpRequest& request, std::string& target,
                     std::string& version) {
  std::size_t lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  head = lineEnd == std::string_view::npos ? "" : head.substr(lineEnd + 2);

  std::size_t sp1 = line.find(' ');
  std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  // Exactly two spaces are accepted: "GET /x HTTP/1.1" splits into three parts, while "GET /x y
  // HTTP/1.1" is refused rather than guessed at.
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) {
    return 400;
  }
  std::string_view method = line.substr(0, sp1);
  target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  version = std::string(line.substr(sp2 + 1));
  if (method.empty() || !std::all_of(method.begin(), method.end(), isTokenChar) || target.empty()) {
    return 400;
  }
  if (!version.starts_with("HTTP/")) return 400;
  // A well-formed but unsupported version such as "HTTP/2.0" gets 505, whereas text that does not
  // start with "HTTP/" gets 400.
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return 505;
  request.method = std::string(method);

  request.headers.clear();
  while (!head.empty()) {
    std::size_t end = head.find("\r\n");
    std::string_view field = head.substr(0, end);
    head = end == std::string_view::npos ? "" : head.substr(end + 2);
    if (field.empty()) continue;
    // Folded continuation lines are obsolete and refused.
    if (field.front() == ' ' || field.front() == '\t') return 400;
    std::size_t colon = field.find(':');
    if (colon == 0 || colon == std::string_view::npos) return 400;
    std::string_view name = field.substr(0, colon);
    // A space is not a token character, so "Host : x" is refused along with names that hold
    // control characters.
    if (!std::all_of(name.begin(), name.end(), isTokenChar)) return 400;
    std::string_view value = trim(field.substr(colon + 1));
    for (char c : value) {
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return 400;
    }
    request.headers.emplace_back(lower(name), std::string(value));
  }
  return 0;
}

// Makes every decision that depends on the head alone, before any of the body is waited for. A
// status other than 0 means refusal, and serve then closes the connection, since the start of a
// next request could no longer be told.
RequestHead readRequestHead(std::string_view head, const HttpServer::Limits& limits,
                            HttpRequest& request) {
  RequestHead result;
  auto refuse = [&](int status, std::string_view error) {
    result.status = status;
    result.error = error;
    return result;
  };
  if (hasBareLineFeed(head, 0, head.size())) return refuse(400, "bare line feed");
  if (head.size() > limits.maxHeaderBytes) return refuse(431, "request head too large");
  std::string target, version;
  if (int status = parseRequestHead(head, request, target, version)) {
    return refuse(status, "malformed request");
  }
  if (!splitTarget(target, request.path, request.query)) return refuse(400, "bad request target");
  // Bodies are measured by Content-Length alone. If a chunked body were let through, its bytes
  // would be taken for the next request on the connection.
  if (request.header("transfer-encoding")) return refuse(501, "only Content-Length bodies");

  bool seenLength = false;
  for (const auto& [name, value] : request.headers) {
    if (name != "content-length") continue;
    // Eighteen digits at most stay below 10^18, which fits in 64 bits, so the conversion cannot
    // overflow. Signs and spaces inside the number are refused by the digit test.
    if (value.empty() || value.size() > 18 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return refuse(400, "bad Content-Length");
    }
    std::size_t length = std::stoull(value);
    // Repeated lengths are accepted only when they agree: 5 and 5 pass, 5 and 6 do not, because
    // the end of the body would be ambiguous.
    if (seenLength && length != result.bodyLength) return refuse(400, "bad Content-Length");
    result.bodyLength = length;
    seenLength = true;
  }
  if (result.bodyLength > limits.maxBodyBytes) return refuse(413, "request body too large");

  const std::string* connectionHeader = request.header("connection");
  std::string connectionValue = connectionHeader ? lower(*connectionHeader) : "";
  // HTTP/1.1 stays open unless the client says "close"; HTTP/1.0 closes unless it says
  // "keep-alive".
  result.keepAlive = version == "HTTP/1.1"
                         ? connectionValue.find("close") == std::string::npos
                         : connectionValue.find("keep-alive") != std::string::npos;
  return result;
}

// Throws std::system_error when the socket cannot be made, bound or listened on. The thread starts
// last, because acceptLoop uses both descriptors straight away.
HttpServer::HttpServer(std::uint16_t port, Handler handler, Limits limits)
    : handler_(std::move(handler)), limits_(limits) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
  int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listenFd_, 64) != 0) {
    // Saved first, since close may overwrite errno.
    int error = errno;
    ::close(listenFd_);
    throw std::system_error(error, std::generic_category(),
                            "cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  // Asks for the port really bound: with port 0 the system picks a free one, and port_ then holds
  // that choice.
  socklen_t length = sizeof address;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpServer::~HttpServer() { stop(); }

void HttpServer::stop() {
  // Only the first call does the work, so the destructor may follow an explicit stop.
  if (stopping_.exchange(true)) return;
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
  // The accept thread goes first, so that no connection can join the list after it has been walked
  // below.
  if (acceptThread_.joinable()) acceptThread_.join();
  {
    std::lock_guard lock(mutex_);
    // A connection whose request is being handled keeps its sending side, so
    // that the client learns what became of its change.
    for (auto& connection : connections_) {
      ::shutdown(connection->fd, connection->handling ? SHUT_RD : SHUT_RDWR);
    }
  }
  // Waits for each connection's thread, including one whose handler is still running. The shutdown
  // above ends their reads, so idle ones return promptly.
  reap(true);
  ::close(listenFd_);
  ::close(wakeFd_);
}

// Finished connections are moved to a local list under the lock, then joined and closed outside
// it, so a slow join does not hold the mutex. The join comes before the close: the thread must not
// be left with a descriptor number that the system could give to another client.
void HttpServer::reap(bool all) {
  std::list<std::unique_ptr<Connection>> finished;
  {
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (all || (*it)->done) {
        finished.splice(finished.end(), connections_, it++);
      } else {
        ++it;
      }
    }
  }
  for (auto& connection : finished) {
    if (connection->thread.joinable()) connection->thread.join();
    ::close(connection->fd);
  }
}

void HttpServer::acceptLoop() {
  while (!stopping_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    // The one-second limit lets finished connections be reaped even when no new client comes.
    // After an interrupted poll both revents are still 0, and the loop simply goes round again.
    if (::poll(fds, 2, 1000) < 0 && errno != EINTR) break;
    reap(false);
    if (stopping_ || (fds[1].revents & POLLIN)) break;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // makeRoom walks the list without locking it, so the lock must already be held here and kept
    // until the newcomer is added.
    std::lock_guard lock(mutex_);
    if (!makeRoom()) {
      // The refusal fits in the socket's buffer; the accept loop never waits on it.
      sendAll(fd, serialise(plainError(503, "too many connections"), false, true),
              SteadyClock::now());
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->waitingSince = steadyNanoseconds();
    // The reference stays valid for the thread: the connection lives on the heap, moving its list
    // node does not move it, and reap joins the thread before freeing it.
    Connection& ref = *connection;
    connections_.push_back(std::move(connection));
    ref.thread = std::thread([this, &ref] {
      serve(ref);
      // The client sees the end at once; the descriptor is closed when the
      // thread is reaped.
      ::shutdown(ref.fd, SHUT_WR);
      // Set last, since reap takes it as leave to join the thread and close the descriptor.
      ref.done = true;
    });
  }
}

// Called with mutex_ held. Gives true when the newcomer may be added, cutting off at most one
// connection for it: the one that has waited longest among those past the limit.
bool HttpServer::makeRoom() {
  // A client that has not sent its whole request, or read any of its answer,
  // within this time is slow or idle; one that has just connected is not, and is never dropped for
  // another: when every place is taken by such clients, the newcomer gets 503.
  constexpr std::int64_t kEvictableAfterNanoseconds = 1'000'000'000;
  const std::int64_t now = steadyNanoseconds();
  Connection* oldest = nullptr;
  int active = 0;
  for (auto& connection : connections_) {
    // An evicted connection no longer counts although its thread may still be winding down, so the
    // list can briefly be longer than maxConnections.
    if (connection->done || connection->evicted) continue;
    ++active;
    // A running handler is never cut off; an answer that has not moved for
    // that time goes to a client that does not read it.
    if ((connection->handling && !connection->sending) ||
        now - connection->waitingSince < kEvictableAfterNanoseconds) {
      continue;
    }
    if (oldest == nullptr || connection->waitingSince < oldest->waitingSince) {
      oldest = connection.get();
    }
  }
  if (active < limits_.maxConnections) return true;
  if (oldest == nullptr) return false;
  // Slow or idle clients cannot hold every place: the page always gets one.
  oldest->evicted = true;
  ::shutdown(oldest->fd, SHUT_RDWR);
  return true;
}

// Runs on the connection's own thread until the client leaves, a request is refused, a deadline
// passes or the answer closes the connection. The buffer outlives each request, because a client
// may send the next one before it has read the answer.
void HttpServer::serve(Connection& connection) {
  const int fd = connection.fd;
  std::string buffer;
  auto fail = [&](int status, std::string_view message) {
    sendAll(fd, serialise(plainError(status, message), false, true),
            SteadyClock::now() + std::chrono::seconds(limits_.requestTimeoutSeconds),
            &connection.waitingSince);
  };
  while (!stopping_) {
    // Reading does not move this stamp, so a client that sends its request byte by byte is still
    // measured from here by makeRoom.
    connection.waitingSince = steadyNanoseconds();
    // Bytes left over from the previous read already begin the next request, so there is nothing
    // to be idle for.
    if (buffer.empty()) {
      const auto idleEnd = SteadyClock::now() + std::chrono::seconds(limits_.idleTimeoutSeconds);
      if (readMore(fd, buffer, idleEnd) != Read::More) return;
    }
    // From its first byte, a request has a whole deadline for its head and body.
    const auto deadline = SteadyClock::now() + std::chrono::seconds(limits_.requestTimeoutSeconds);
    auto readOrFail = [&]() {
      const Read read = readMore(fd, buffer, deadline);
      if (read == Read::TimedOut) fail(408, "request timeout");
      return read == Read::More;
    };
    std::size_t headEnd;
    std::size_t scanned = 0;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (hasBareLineFeed(buffer, scanned, buffer.size())) return fail(400, "bare line feed");
      // Text already searched for bare line feeds is not searched again when more arrives.
      scanned = buffer.size();
      if (buffer.size() > limits_.maxHeaderBytes) return fail(431, "request head too large");
      if (!readOrFail()) return;
    }
    HttpRequest request;
    const RequestHead head =
        readRequestHead(std::string_view(buffer).substr(0, headEnd), limits_, request);
    if (head.status != 0) return fail(head.status, head.error);
    const std::size_t bodyLength = head.bodyLength;
    // Drops the head and the four bytes of the blank line, which leaves the buffer at the first
    // byte of the body.
    buffer.erase(0, headEnd + 4);
    const std::string* expect = request.header("expect");
    // The client is holding its body back until it is told to go on. When the whole body has
    // already arrived, the interim answer is skipped.
    if (expect && lower(*expect) == "100-continue" && buffer.size() < bodyLength) {
      if (!sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", deadline)) return;
    }
    while (buffer.size() < bodyLength) {
      if (!readOrFail()) return;
    }
    // Takes exactly the announced length; what follows stays in the buffer for the next turn.
    request.body = buffer.substr(0, bodyLength);
    buffer.erase(0, bodyLength);

    bool keepAlive = head.keepAlive;

    HttpResponse response;
    // Set before stopping_ is read: stop() either sees the handler running
    // and lets it answer, or the request is refused here without running.
    connection.handling = true;
    if (stopping_) {
      response = plainError(503, "shutting down");
    } else {
      try {
        // An exception must not leave the thread's function, as that would end the whole program;
        // the client gets a 500 instead.
        response = handler_(request);
      } catch (...) {
        response = plainError(500, "internal error");
      }
    }
    // Read again because stop may have come while the handler ran. The answer then announces the
    // close.
    if (stopping_) keepAlive = false;
    // The wait is counted afresh from the end of the handler: without this, a handler that took
    // two seconds would make its client look stalled before the first byte is sent. The stamp is
    // set before `sending`, which is what opens the connection to eviction.
    connection.waitingSince = steadyNanoseconds();
    connection.sending = true;
    const bool sent =
        sendAll(fd, serialise(response, keepAlive, request.method != "HEAD"),
                SteadyClock::now() + std::chrono::seconds(limits_.requestTimeoutSeconds),
                &connection.waitingSince);
    connection.sending = false;
    connection.handling = false;
    if (!sent || !keepAlive) return;
  }
}

}  // namespace calepa
