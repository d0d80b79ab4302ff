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
#include <string>
#include <system_error>

namespace calepa {
namespace {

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

bool sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads more bytes into buffer; false on end of stream, error or time-out.
bool readMore(int fd, std::string& buffer) {
  char chunk[16384];
  for (;;) {
    ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

std::string serialise(const HttpResponse& response, bool keepAlive, bool withBody) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " ";
  out += reasonPhrase(response.status);
  out += "\r\n";
  if (!response.contentType.empty()) out += "Content-Type: " + response.contentType + "\r\n";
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

int parseRequestHead(std::string_view head, HttpRequest& request, std::string& target,
                     std::string& version) {
  std::size_t lineEnd = head.find("\r\n");
  std::string_view line = head.substr(0, lineEnd);
  head = lineEnd == std::string_view::npos ? "" : head.substr(lineEnd + 2);

  std::size_t sp1 = line.find(' ');
  std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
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
    if (!std::all_of(name.begin(), name.end(), isTokenChar)) return 400;
    std::string_view value = trim(field.substr(colon + 1));
    for (char c : value) {
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return 400;
    }
    request.headers.emplace_back(lower(name), std::string(value));
  }
  return 0;
}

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
    int error = errno;
    ::close(listenFd_);
    throw std::system_error(error, std::generic_category(),
                            "cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  socklen_t length = sizeof address;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpServer::~HttpServer() { stop(); }

void HttpServer::stop() {
  if (stopping_.exchange(true)) return;
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
  if (acceptThread_.joinable()) acceptThread_.join();
  {
    std::lock_guard lock(mutex_);
    for (auto& connection : connections_) ::shutdown(connection->fd, SHUT_RDWR);
  }
  reap(true);
  ::close(listenFd_);
  ::close(wakeFd_);
}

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
    if (::poll(fds, 2, 1000) < 0 && errno != EINTR) break;
    reap(false);
    if (stopping_ || (fds[1].revents & POLLIN)) break;
    if (!(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    timeval timeout{limits_.idleTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    std::lock_guard lock(mutex_);
    if (static_cast<int>(connections_.size()) >= limits_.maxConnections) {
      sendAll(fd, serialise(plainError(503, "too many connections"), false, true));
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection& ref = *connection;
    connections_.push_back(std::move(connection));
    ref.thread = std::thread([this, &ref] {
      serve(ref);
      // The client sees the end at once; the descriptor is closed when the
      // thread is reaped.
      ::shutdown(ref.fd, SHUT_WR);
      ref.done = true;
    });
  }
}

void HttpServer::serve(Connection& connection) {
  const int fd = connection.fd;
  std::string buffer;
  auto fail = [&](int status, std::string_view message) {
    sendAll(fd, serialise(plainError(status, message), false, true));
  };
  while (!stopping_) {
    std::size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (buffer.size() > limits_.maxHeaderBytes) return fail(431, "request head too large");
      if (!readMore(fd, buffer)) return;
    }
    if (headEnd > limits_.maxHeaderBytes) return fail(431, "request head too large");

    HttpRequest request;
    std::string target, version;
    if (int status = parseRequestHead(std::string_view(buffer).substr(0, headEnd), request, target,
                                      version)) {
      return fail(status, "malformed request");
    }
    if (!splitTarget(target, request.path, request.query)) return fail(400, "bad request target");
    if (request.header("transfer-encoding")) return fail(501, "only Content-Length bodies");

    std::size_t bodyLength = 0;
    bool seenLength = false;
    for (const auto& [name, value] : request.headers) {
      if (name != "content-length") continue;
      if (value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return fail(400, "bad Content-Length");
      }
      std::size_t length = std::stoull(value);
      if (seenLength && length != bodyLength) return fail(400, "bad Content-Length");
      bodyLength = length;
      seenLength = true;
    }
    if (bodyLength > limits_.maxBodyBytes) return fail(413, "request body too large");

    buffer.erase(0, headEnd + 4);
    const std::string* expect = request.header("expect");
    if (expect && lower(*expect) == "100-continue" && buffer.size() < bodyLength) {
      if (!sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return;
    }
    while (buffer.size() < bodyLength) {
      if (!readMore(fd, buffer)) return;
    }
    request.body = buffer.substr(0, bodyLength);
    buffer.erase(0, bodyLength);

    const std::string* connectionHeader = request.header("connection");
    std::string connectionValue = connectionHeader ? lower(*connectionHeader) : "";
    bool keepAlive = version == "HTTP/1.1"
                         ? connectionValue.find("close") == std::string::npos
                         : connectionValue.find("keep-alive") != std::string::npos;

    HttpResponse response;
    try {
      response = handler_(request);
    } catch (...) {
      response = plainError(500, "internal error");
    }
    if (stopping_) keepAlive = false;
    if (!sendAll(fd, serialise(response, keepAlive, request.method != "HEAD"))) return;
    if (!keepAlive) return;
  }
}

}  // namespace calepa
