/*
 * Feeds literal strings to the HTTP parsing functions and compares their results, with no socket
 * opened. splitTarget and splitAppUri turn an address into a path and a query, queryParameter
 * takes one value out of such a query, and parseRequestHead reads the request line and headers but
 * hands the target back unsplit. The longer tests are tables, one row per input with its expected
 * result.
 */
#include "host/http.h"

#include <gtest/gtest.h>

#include "host/http_server.h"

namespace calepa {
namespace {

// The check for dot segments has to hold for the decoded path: "/%2e%2e/x" is refused just like a
// literal "..". A broken escape ("%zz", or "%0" cut short) is refused too, and so is one that
// decodes to a control character (%00, %0A).
TEST(SplitTarget, DecodesThePathAndKeepsTheQuery) {
  const struct {
    const char* target;
    bool ok;
    const char* path;
    const char* query;
  } cases[] = {
      {"/", true, "/", ""},
      {"/api/views/settings?month=2026-03&x=1", true, "/api/views/settings", "month=2026-03&x=1"},
      {"/a%20b.js", true, "/a b.js", ""},
      {"/a?b#frag", true, "/a", "b"},
      {"/assets/../secret", false, "", ""},
      {"/%2e%2e/x", false, "", ""},
      {"/./x", false, "", ""},
      {"/a%zz", false, "", ""},
      {"/a%0", false, "", ""},
      {"/a%00b", false, "", ""},
      {"/a%0Ab", false, "", ""},
      {"http://evil/x", false, "", ""},
      {"", false, "", ""},
      {"*", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string path, query;
    EXPECT_EQ(splitTarget(c.target, path, query), c.ok) << c.target;
    // The outputs count only on success, so the empty strings in the refused rows are never
    // compared.
    if (c.ok) {
      EXPECT_EQ(path, c.path) << c.target;
      EXPECT_EQ(query, c.query) << c.target;
    }
  }
}

// The window routes its own address only: another host of the scheme, a port,
// or a look-alike host is not the app.
TEST(SplitAppUri, TakesOnlyTheAppsOwnAddress) {
  const struct {
    const char* uri;
    bool ok;
    const char* path;
    const char* query;
  } cases[] = {
      {"calepa://app/", true, "/", ""},
      {"calepa://app", true, "/", ""},
      {"calepa://app/api/views/settings?month=2026-03", true, "/api/views/settings",
       "month=2026-03"},
      {"calepa://anything/api/boot", false, "", ""},
      {"calepa://apple/api/boot", false, "", ""},
      {"calepa://app:80/api/boot", false, "", ""},
      {"calepa://app@evil/api/boot", false, "", ""},
      {"calepa://app/../x", false, "", ""},
      {"http://app/api/boot", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    std::string path, query;
    EXPECT_EQ(splitAppUri(c.uri, path, query), c.ok) << c.uri;
    if (c.ok) {
      EXPECT_EQ(path, c.path) << c.uri;
      EXPECT_EQ(query, c.query) << c.uri;
    }
  }
}

// A missing name, a name without "=" and a broken escape all give an empty string, so a caller
// cannot tell these cases apart.
TEST(QueryParameter, FindsAndDecodes) {
  EXPECT_EQ(queryParameter("a=1&month=2026-03", "month"), "2026-03");
  EXPECT_EQ(queryParameter("q=caf%C3%A9+cr%C3%A8me", "q"), "café crème");
  EXPECT_EQ(queryParameter("a=1", "b"), "");
  EXPECT_EQ(queryParameter("flag&b=2", "flag"), "");
  EXPECT_EQ(queryParameter("b=%zz", "b"), "");
}

TEST(ParseRequestHead, AcceptsWellFormedAndRefusesTheRest) {
  const struct {
    const char* head;
    // 0 means accepted, anything else is the HTTP status to answer. An HTTP version out of range
    // gives 505, while another protocol name such as FTP/1.1 counts as malformed and gives 400.
    int status;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\nAccept: */*", 0},
      {"POST /api/commands/x HTTP/1.0\r\nContent-Length: 2", 0},
      {"GET / HTTP/2.0", 505},
      {"GET / FTP/1.1", 400},
      {"GET /", 400},
      {"GET  / HTTP/1.1", 400},
      {"GET / HTTP/1.1 extra", 400},
      {"G(T / HTTP/1.1", 400},
      {"GET / HTTP/1.1\r\nNo colon here", 400},
      {"GET / HTTP/1.1\r\n: empty name", 400},
      {"GET / HTTP/1.1\r\nBad Name: x", 400},
      {"GET / HTTP/1.1\r\nHost: a\r\n folded", 400},
      {"GET / HTTP/1.1\r\nHost: a\x01b", 400},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    std::string target, version;
    EXPECT_EQ(parseRequestHead(c.head, request, target, version), c.status) << c.head;
  }
  HttpRequest request;
  std::string target, version;
  ASSERT_EQ(parseRequestHead("GET /x HTTP/1.1\r\nX-Calepa-Token:  abc  \r\nHOST: h", request,
                             target, version),
            0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(target, "/x");
  // header() gives a pointer, so its presence is asserted before the next line reads through it.
  // The lookup finds names whatever their case on the wire, and the value comes back without its
  // surrounding spaces.
  ASSERT_NE(request.header("x-calepa-token"), nullptr);
  EXPECT_EQ(*request.header("x-calepa-token"), "abc");
  EXPECT_EQ(*request.header("host"), "h");
}

}  // namespace
}  // namespace calepa
