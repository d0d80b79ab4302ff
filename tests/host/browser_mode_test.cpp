// Runs the program in browser mode as a user would and talks to it over the
// loopback address it prints.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using calepa::Json;
using calepa::parseJson;

struct Answer {
  int status = 0;
  std::string body;
};

Answer request(int port, const std::string& text) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Answer answer;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    std::string all;
    char chunk[4096];
    ssize_t got;
    while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0) all.append(chunk, got);
    if (all.size() > 12) answer.status = std::stoi(all.substr(9, 3));
    std::size_t body = all.find("\r\n\r\n");
    if (body != std::string::npos) answer.body = all.substr(body + 4);
  }
  ::close(fd);
  return answer;
}

// The program in browser mode, started without a display.
class BrowserMode : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("calepa-browser-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override {
    stop();
    fs::remove_all(folder);
  }
  // Starts the program on the test's data folder, with `extra` after the
  // options, and reads the address it prints.
  void start(const std::vector<std::string>& extra = {}) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string errPath = (folder / "stderr").string();
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=")) {
        env.push_back(entry);
      }
    }
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = {CALEPA_BINARY, "--port", "0", "--data-dir",
                                          (folder / "data").string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    FILE* stream = ::fdopen(out[0], "r");
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);
    std::fclose(stream);
    address = line;
  }
  void stop() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ends cleanly on SIGTERM";
      pid = -1;
    }
  }
  // A GET of the API with the printed token.
  Answer get(const std::string& path) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(address, match, std::regex(R"(:(\d+)/#token=([0-9a-f]+))")));
    return request(std::stoi(match[1]),
                   "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + match[1].str() +
                       "\r\nX-Calepa-Token: " + match[2].str() + "\r\nConnection: close\r\n\r\n");
  }
  std::string readStderr() {
    std::ifstream in(folder / "stderr");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder;
  pid_t pid = -1;
  std::string address;
};

TEST_F(BrowserMode, PrintsItsAddressAndGuardsItsApi) {
  start();
  std::smatch match;
  ASSERT_TRUE(std::regex_match(address, match,
                               std::regex(R"(http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]{64})\n)")))
      << address;
  const int port = std::stoi(match[1]);
  const std::string token = match[2];
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  EXPECT_NE(readStderr().find("mode navigateur"), std::string::npos)
      << "says why it is not a window";

  const struct {
    const char* label;
    std::string request;
    int status;
  } cases[] = {
      {"the page", "GET / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", 200},
      {"a page route", "GET /settings HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", 200},
      {"boot with token",
       "GET /api/boot HTTP/1.1\r\n" + host + "X-Calepa-Token: " + token +
           "\r\nConnection: close\r\n\r\n",
       200},
      {"boot without token", "GET /api/boot HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n",
       403},
      {"boot from another host",
       "GET /api/boot HTTP/1.1\r\nHost: attacker.example\r\nX-Calepa-Token: " + token +
           "\r\nConnection: close\r\n\r\n",
       403},
      {"theme without token",
       "POST /api/commands/setTheme HTTP/1.1\r\n" + host +
           "Content-Length: 15\r\nConnection: close\r\n\r\n{\"mode\":\"dark\"}",
       403},
  };
  for (const auto& c : cases) EXPECT_EQ(request(port, c.request).status, c.status) << c.label;

  Answer boot = request(port, "GET /api/boot HTTP/1.1\r\n" + host + "X-Calepa-Token: " + token +
                                  "\r\nConnection: close\r\n\r\n");
  EXPECT_NE(boot.body.find("\"themeMode\": \"system\""), std::string::npos)
      << "the refused setTheme changed nothing";
  EXPECT_NE(boot.body.find("\"platform\": \"browser\""), std::string::npos);
}

// The browser mode, like the command-line verbs, runs without the desktop's
// libraries, and libcurl is loaded only by a refresh of the savings ceilings.
TEST_F(BrowserMode, LoadsNeitherTheWindowsLibrariesNorLibcurl) {
  start();
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  ASSERT_NE(text.str().find("calepa"), std::string::npos) << "the program's own map is read";
  for (const char* library :
       {"libgtk-3", "libwebkit2gtk", "libjavascriptcoregtk", "libcurl", "calepa-desktop"}) {
    EXPECT_EQ(text.str().find(library), std::string::npos) << library;
  }
}

// A file handed over by the file manager opens at start as after "Ouvrir";
// one that is not a document leaves the linked file and its document, and
// the settings screen shows why.
TEST_F(BrowserMode, OpensTheFileNamedOnTheCommandLine) {
  const fs::path foyer = folder / "Foyer.calepa";
  std::ofstream(foyer) << R"({"version": 7, "accounts": [{"id": "a1", "name": "Compte joint",
    "bankId": "bnp-paribas", "accountType": "checking", "initialBalance": 125000,
    "includeInTotal": true, "createdAt": "2026-01-05T09:00:00.000Z",
    "updatedAt": "2026-01-05T09:00:00.000Z"}]})";
  const fs::path notes = folder / "notes.calepa";
  std::ofstream(notes) << "ceci n’est pas un document";

  const fs::path here = fs::current_path();
  fs::current_path(folder);
  start({"Foyer.calepa"});
  fs::current_path(here);
  Json settings = parseJson(get("/api/views/settings").body);
  EXPECT_EQ(settings.find("fileName")->asString(), "Foyer.calepa");
  EXPECT_TRUE(settings.find("linkedToFile")->asBool());
  EXPECT_TRUE(settings.find("fileError")->isNull());
  EXPECT_TRUE(settings.find("documentHasContent")->asBool());
  // The file was written back in its canonical form at once.
  std::ifstream written(foyer);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(written), {}).find("\"version\": 7,\n"),
            std::string::npos);
  stop();

  start({notes.string()});
  settings = parseJson(get("/api/views/settings").body);
  EXPECT_EQ(settings.find("fileName")->asString(), "Foyer.calepa");
  EXPECT_TRUE(settings.find("linkedToFile")->asBool());
  EXPECT_EQ(settings.find("fileError")->asString(), "invalid");
  EXPECT_TRUE(settings.find("documentHasContent")->asBool());
  EXPECT_NE(readStderr().find(notes.string() + " n\u2019a pas pu \u00eatre ouvert"),
            std::string::npos);
}

// A document kept by the program alone is never replaced without the page's
// confirmation: the file named on the command line is then left unopened.
TEST_F(BrowserMode, KeepsADocumentThatNoFileHolds) {
  const fs::path foyer = folder / "Foyer.calepa";
  std::ofstream(foyer) << R"({"version": 7, "accounts": [{"id": "a1", "name": "Compte joint",
    "bankId": "bnp-paribas", "accountType": "checking", "initialBalance": 125000}]})";
  const fs::path other = folder / "Autre.calepa";
  std::ofstream(other) << R"({"version": 7, "accounts": []})";
  start({foyer.string()});
  std::smatch match;
  ASSERT_TRUE(std::regex_search(address, match, std::regex(R"(:(\d+)/#token=([0-9a-f]+))")));
  const Answer kept =
      request(std::stoi(match[1]), "POST /api/commands/keepInBrowser HTTP/1.1\r\nHost: 127.0.0.1:" +
                                       match[1].str() + "\r\nX-Calepa-Token: " + match[2].str() +
                                       "\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
  ASSERT_EQ(kept.status, 200) << kept.body;
  stop();

  start({other.string()});
  const Json settings = parseJson(get("/api/views/settings").body);
  EXPECT_FALSE(settings.find("linkedToFile")->asBool());
  EXPECT_TRUE(settings.find("documentHasContent")->asBool());
  EXPECT_NE(readStderr().find(other.string() + " n\u2019a pas \u00e9t\u00e9 ouvert"),
            std::string::npos);
}

}  // namespace
