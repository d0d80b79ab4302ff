#include "host/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace calepa {
namespace {

// A raw client: sends bytes and reads answers, so malformed requests can be sent.
class Client {
 public:
  explicit Client(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("connect");
    }
    timeval timeout{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  ~Client() { ::close(fd_); }
  void send(const std::string& bytes) {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // One whole answer (head and Content-Length body); empty when the server
  // closed the connection first.
  std::string receive() {
    for (;;) {
      std::size_t headEnd = buffer_.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        std::size_t at = buffer_.find("Content-Length: ");
        std::size_t length = at < headEnd ? std::stoul(buffer_.substr(at + 16)) : 0;
        if (buffer_.size() >= headEnd + 4 + length) {
          std::string answer = buffer_.substr(0, headEnd + 4 + length);
          buffer_.erase(0, answer.size());
          return answer;
        }
      }
      char chunk[4096];
      ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  // Sends what it can: the server may already have closed the connection.
  void trySend(const std::string& bytes) {
    [[maybe_unused]] auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // Whether an answer or the end of the connection is waiting to be read.
  bool readable() {
    pollfd ready{fd_, POLLIN, 0};
    return ::poll(&ready, 1, 0) > 0;
  }
  // What arrives up to and with `end`; empty when the connection ends first.
  std::string receiveUntil(std::string_view end) {
    while (buffer_.find(end) == std::string::npos) {
      char chunk[4096];
      ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
    const std::string part = buffer_.substr(0, buffer_.find(end) + end.size());
    buffer_.erase(0, part.size());
    return part;
  }
  bool closedByServer() {
    char byte;
    return ::recv(fd_, &byte, 1, 0) == 0;
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

// Echoes the method, path and body; "/throw" throws.
HttpResponse echo(const HttpRequest& request) {
  if (request.path == "/throw") throw std::runtime_error("boom");
  HttpResponse response;
  response.contentType = "text/plain";
  response.body = request.method + " " + request.path + " " + request.body;
  return response;
}

HttpServer::Limits smallLimits() {
  HttpServer::Limits limits;
  limits.maxHeaderBytes = 1024;
  limits.maxBodyBytes = 64;
  limits.idleTimeoutSeconds = 5;
  return limits;
}

TEST(HttpServer, KeepsConnectionsAliveAndReadsBodies) {
  HttpServer server(0, echo, smallLimits());
  ASSERT_NE(server.port(), 0);
  Client client(server.port());
  client.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
  std::string first = client.receive();
  EXPECT_TRUE(first.starts_with("HTTP/1.1 200 OK\r\n")) << first;
  EXPECT_TRUE(first.ends_with("GET /a ")) << first;
  EXPECT_NE(first.find("Connection: keep-alive"), std::string::npos);
  // Two requests in one write are answered in order.
  client.send(
      "POST /b HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"
      "POST /c HTTP/1.1\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");
  EXPECT_TRUE(client.receive().ends_with("POST /b hello"));
  std::string last = client.receive();
  EXPECT_TRUE(last.ends_with("POST /c abc")) << last;
  EXPECT_NE(last.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(client.closedByServer());
}

TEST(HttpServer, AnswersMalformedRequestsAndCloses) {
  HttpServer server(0, echo, smallLimits());
  const struct {
    const char* label;
    std::string request;
    const char* status;
  } cases[] = {
      {"garbage", "hello\r\n\r\n", "400"},
      {"bad target", "GET ../x HTTP/1.1\r\n\r\n", "400"},
      {"dot segments", "GET /a/../b HTTP/1.1\r\n\r\n", "400"},
      {"unknown version", "GET / HTTP/3\r\n\r\n", "505"},
      {"chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "501"},
      {"negative length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "400"},
      {"conflicting lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
       "400"},
      {"body too large", "POST / HTTP/1.1\r\nContent-Length: 65\r\n\r\n", "413"},
      {"head too large", "GET / HTTP/1.1\r\nX: " + std::string(2000, 'a') + "\r\n\r\n", "431"},
      {"head too large, unfinished", "GET / HTTP/1.1\r\nX: " + std::string(2000, 'a'), "431"},
      {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", "400"},
      {"bare line feeds", "GET / HTTP/1.1\nHost: x\n\n", "400"},
      {"one bare line feed", "GET / HTTP/1.1\r\nHost: x\n\r\n", "400"},
  };
  for (const auto& c : cases) {
    Client client(server.port());
    client.send(c.request);
    std::string answer = client.receive();
    EXPECT_TRUE(answer.starts_with(std::string("HTTP/1.1 ") + c.status))
        << c.label << ": " << answer;
    EXPECT_TRUE(client.closedByServer()) << c.label;
  }
}

TEST(HttpServer, HandlerFailureIsAnInternalError) {
  HttpServer server(0, echo, smallLimits());
  Client client(server.port());
  client.send("GET /throw HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(client.receive().starts_with("HTTP/1.1 500"));
  // The connection still serves the next request.
  client.send("GET /ok HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(client.receive().starts_with("HTTP/1.1 200"));
}

// A streamed answer: its head without a length, its pieces as written; it
// ends when the client goes away (and so frees its connection) or the server
// stops.
TEST(HttpServer, StreamsUntilTheClientGoesOrTheServerStops) {
  std::atomic<int> streamsEnded{0};
  HttpServer server(
      0,
      [&](const HttpRequest&) {
        HttpResponse response;
        response.contentType = "text/event-stream";
        response.stream = [&](const StreamWrite& write, const std::function<bool()>& ended) {
          if (write("data: 1\n\n")) {
            while (!ended()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
          ++streamsEnded;
        };
        return response;
      },
      smallLimits());
  {
    Client client(server.port());
    client.send("GET /events HTTP/1.1\r\n\r\n");
    const std::string head = client.receive();
    EXPECT_NE(head.find("Content-Type: text/event-stream\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Content-Length"), std::string::npos) << head;
    EXPECT_NE(head.find("Connection: close\r\n"), std::string::npos) << head;
    EXPECT_EQ(client.receiveUntil("\n\n"), "data: 1\n\n");
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (streamsEnded == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(streamsEnded, 1);

  Client waiting(server.port());
  waiting.send("GET /events HTTP/1.1\r\n\r\n");
  EXPECT_FALSE(waiting.receive().empty());
  server.stop();
  EXPECT_EQ(streamsEnded, 2);
}

TEST(HttpServer, StopEndsIdleConnections) {
  HttpServer server(0, echo, smallLimits());
  Client client(server.port());
  client.send("GET / HTTP/1.1\r\n\r\n");
  EXPECT_FALSE(client.receive().empty());
  server.stop();
  EXPECT_TRUE(client.closedByServer());
}

// A client that sends a byte now and then does not keep its request open: the
// request has one deadline for its head and body.
TEST(HttpServer, CutsOffARequestThatOutlivesItsDeadline) {
  HttpServer::Limits limits = smallLimits();
  limits.requestTimeoutSeconds = 1;
  HttpServer server(0, echo, limits);
  for (const std::string start :
       {"GET / HTTP/1.1\r\n", "POST / HTTP/1.1\r\nContent-Length: 60\r\n\r\n"}) {
    Client client(server.port());
    client.send(start);
    for (int i = 0; i < 40 && !client.readable(); ++i) {
      client.trySend("a");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(client.receive().starts_with("HTTP/1.1 408")) << start;
    EXPECT_TRUE(client.closedByServer());
  }
}

// Slow clients holding every connection do not lock the page out: the one
// that has waited longest for its request gives its place, once it has waited
// a second; clients that have just connected are not dropped for another.
TEST(HttpServer, KeepsRoomForANewClientWhenSlowOnesHoldEveryPlace) {
  HttpServer::Limits limits = smallLimits();
  limits.maxConnections = 3;
  HttpServer server(0, echo, limits);
  std::vector<std::unique_ptr<Client>> slow;
  for (int i = 0; i < 3; ++i) {
    slow.push_back(std::make_unique<Client>(server.port()));
    slow.back()->send("GET /slow HTTP/1.1\r\nX: ");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Clients that have just connected keep their place: a newcomer is refused.
  {
    Client early(server.port());
    early.send("GET /index.html HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(early.receive().starts_with("HTTP/1.1 503"));
  }
  // Past a second without a whole request, a client is slow and gives way.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  for (int i = 0; i < 2; ++i) {
    Client page(server.port());
    page.send("GET /index.html HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(page.receive().starts_with("HTTP/1.1 200")) << i;
  }
  EXPECT_TRUE(slow[0]->closedByServer());
}

// Clients that ask for a large answer and never read it hold their places no
// longer than slow senders do: once their answer has not moved for a second,
// the one stalled longest gives way to a new client. The deadlines are long
// here, so that only that eviction can make room.
TEST(HttpServer, ClientsThatDoNotReadTheirAnswerDoNotLockThePageOut) {
  HttpServer::Limits limits = smallLimits();
  limits.maxConnections = 3;
  limits.requestTimeoutSeconds = 60;
  limits.idleTimeoutSeconds = 60;
  auto large = [](const HttpRequest& request) {
    HttpResponse response;
    response.contentType = "application/octet-stream";
    response.body.assign(request.path == "/large" ? 32 * 1024 * 1024 : 10, 'x');
    return response;
  };
  HttpServer server(0, large, limits);
  std::vector<std::unique_ptr<Client>> stalled;
  for (int i = 0; i < 3; ++i) {
    stalled.push_back(std::make_unique<Client>(server.port()));
    stalled.back()->send("GET /large HTTP/1.1\r\n\r\n");
  }
  // Newcomers are refused until the stalled answers have not moved for a
  // second (a slow build may take a while to fill their sockets), then taken.
  int answered = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answered < 2 && std::chrono::steady_clock::now() < giveUp) {
    Client page(server.port());
    page.send("GET /index.html HTTP/1.1\r\n\r\n");
    if (page.receive().starts_with("HTTP/1.1 200")) {
      ++answered;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  EXPECT_EQ(answered, 2);
}

// A change whose handler runs when the server stops is answered, not dropped.
TEST(HttpServer, StopLetsARunningHandlerAnswer) {
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  HttpServer server(
      0,
      [&](const HttpRequest& request) {
        entered.set_value();
        released.wait();
        return echo(request);
      },
      smallLimits());
  Client client(server.port());
  client.send("POST /commands/x HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}");
  entered.get_future().wait();
  std::thread stopping([&] { server.stop(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  release.set_value();
  const std::string answer = client.receive();
  stopping.join();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos);
}

TEST(HttpServer, RefusesAPortInUse) {
  HttpServer first(0, echo);
  EXPECT_THROW(HttpServer(first.port(), echo), std::system_error);
}

}  // namespace
}  // namespace calepa
