#pragma once

// The program's only network access: one GET of the official public-service
// page that lists the ceilings of the regulated savings books, through
// libcurl over HTTPS with the certificate and the host name checked. The
// address is held here; the page never sends one.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace calepa {

inline constexpr std::string_view kCeilingsPageAddress =
    "https://www.service-public.gouv.fr/particuliers/vosdroits/F34393";

struct CeilingsFetchLimits {
  long connectSeconds = 10;
  long totalSeconds = 30;  // the whole request, redirections included
  std::size_t maxBodyBytes = std::size_t{5} << 20;
  int maxRedirects = 3;  // each only to the very same address
};

// For tests only: where to connect instead of the address's own host
// ("127.0.0.1:8443"), keeping the address, its host name and the certificate
// checks, and the certificate authority to trust instead of the system's.
// The program takes it only from a test harness (see main.cpp).
struct CeilingsTestServer {
  std::string connectTo;
  std::string caFile;
};

// The page's body, or the reason it could not be had (for the log).
struct CeilingsFetchResult {
  std::optional<std::string> body;
  std::string error;
};

// Never throws. Blocks the calling thread for at most the limits' time.
CeilingsFetchResult fetchCeilingsPage(const CeilingsFetchLimits& limits = {},
                                      const std::optional<CeilingsTestServer>& test = {});

// The refresh of the ceilings, one at a time: the fetch runs on the thread of
// the request that asked for it, outside the store's command lock, so the page
// and its other requests go on meanwhile.
class CeilingsRefresh {
 public:
  explicit CeilingsRefresh(CeilingsFetchLimits limits = {},
                           std::optional<CeilingsTestServer> test = {})
      : limits_(limits), test_(std::move(test)) {}

  // Marks a refresh as running: false when one already is.
  bool begin() { return !running_.exchange(true); }
  void end() { running_ = false; }

  CeilingsFetchResult fetch() const { return fetchCeilingsPage(limits_, test_); }

 private:
  CeilingsFetchLimits limits_;
  std::optional<CeilingsTestServer> test_;
  std::atomic<bool> running_{false};
};

}  // namespace calepa
