// Runs the program in browser mode as a user would and talks to it over the
// loopback address it prints.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"

// POSIX leaves it to the program to declare this variable; launch copies the environment from it.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using calepa::Json;
using calepa::parseJson;

// A status of 0 means that no connection was made or that the answer was too short to hold a
// status line.
struct Answer {
  int status = 0;
  std::string body;
};

// Sends the text as it is and reads until the other side closes. The request must therefore ask
// for "Connection: close", or the read could wait on a connection kept open.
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
    // In "HTTP/1.1 200" the three digits of the status start at offset 9, so at least 12
    // characters are needed.
    if (all.size() > 12) answer.status = std::stoi(all.substr(9, 3));
    // The first blank line ends the headers; what follows is taken as the body without further
    // decoding.
    std::size_t body = all.find("\r\n\r\n");
    if (body != std::string::npos) answer.body = all.substr(body + 4);
  }
  ::close(fd);
  return answer;
}

// The program in browser mode, started without a display.
class BrowserMode : public ::testing::Test {
 protected:
  // The process id keeps test programs that run side by side apart. The tests of one process share
  // the name, so each starts by removing what may be left there.
  void SetUp() override {
    folder = fs::temp_directory_path() / ("calepa-browser-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // The programs must be gone before the folder is removed, or they could still write into it.
  void TearDown() override {
    stop();
    // Programs a failed check left running.
    for (const pid_t launched : launched_) {
      // Only a process that could be signalled is waited for; the wait also makes sure it has
      // ended before its files are deleted.
      if (::kill(launched, SIGKILL) == 0) ::waitpid(launched, nullptr, 0);
    }
    fs::remove_all(folder);
  }
  // A running program: its process and the address it printed.
  struct Instance {
    // -1 means not running. It must not reach kill, where -1 addresses all the processes the
    // caller may signal.
    pid_t pid = -1;
    std::string address;
  };
  // Starts the program on the test's data folder (or `data`), with `extra`
  // after the options, and reads the address it prints; its error output
  // goes to the file `errName` of the test's folder.
  Instance launch(const std::vector<std::string>& extra, const std::string& errName = "stderr",
                  const fs::path& data = {}) {
    Instance instance;
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's standard output becomes the write end of the pipe, and the read end stays with
    // the test.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string errPath = (folder / errName).string();
    // The file is emptied at each launch, so readStderr shows only the output of the latest
    // program started under that name.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> env;
    // Without these two variables the program finds no display and takes the browser mode, even
    // when the tests run on a desktop.
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=")) {
        env.push_back(entry);
      }
    }
    // These pointers lead into the strings of env, which must not grow or change until the spawn.
    // The null pointer marks the end of the list, as for argv below.
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // No fixed port is asked for: the tests read the actual one from the printed address, so two
    // programs can run at the same time.
    std::vector<std::string> arguments = {CALEPA_BINARY, "--port", "0", "--data-dir",
                                          (data.empty() ? folder / "data" : data).string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&instance.pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    // Recorded before the address is read, so that TearDown ends the program even when the start
    // goes wrong.
    launched_.push_back(instance.pid);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The test's copy of the write end is closed by now. A program that ends without printing thus
    // gives an end of file here rather than an endless wait.
    FILE* stream = ::fdopen(out[0], "r");
    char line[512] = {};
    // This read is also what makes the launch wait for the program to be ready to give its
    // address. The line keeps its newline.
    EXPECT_NE(std::fgets(line, sizeof line, stream), nullptr) << readStderr(errName);
    std::fclose(stream);
    instance.address = line;
    return instance;
  }
  // Starts the one program that get and the stop without arguments refer to; tests that need
  // several use launch and keep the instances themselves.
  void start(const std::vector<std::string>& extra = {}) {
    Instance instance = launch(extra);
    pid = instance.pid;
    address = instance.address;
  }
  void stop(Instance& instance) {
    // Taken off the list first: once waited for, the process id may be given to another process,
    // which TearDown must not kill.
    std::erase(launched_, instance.pid);
    if (instance.pid > 0) {
      ::kill(instance.pid, SIGTERM);
      int status = 0;
      ::waitpid(instance.pid, &status, 0);
      // A process ended by the signal itself does not count as exited, so this requires the
      // program to handle SIGTERM and return 0.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ends cleanly on SIGTERM";
      // Makes a second stop of the same instance do nothing.
      instance.pid = -1;
    }
  }
  void stop() {
    // The other stop resets only this copy, so the member is reset here. TearDown can then call it
    // again after a test already has.
    Instance instance{pid, address};
    stop(instance);
    pid = -1;
  }
  // A request of the API with the token the instance printed.
  static Answer call(const Instance& instance, const std::string& method, const std::string& path,
                     const std::string& body = "") {
    std::smatch match;
    // The first group is the port and the second the token; both come from the address this
    // instance printed, so calls to two programs do not mix.
    EXPECT_TRUE(
        std::regex_search(instance.address, match, std::regex(R"(:(\d+)/#token=([0-9a-f]+))")));
    return request(std::stoi(match[1]),
                   method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + match[1].str() +
                       "\r\nX-Calepa-Token: " + match[2].str() + "\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  }
  // A GET of the API with the printed token.
  Answer get(const std::string& path) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(address, match, std::regex(R"(:(\d+)/#token=([0-9a-f]+))")));
    return request(std::stoi(match[1]),
                   "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + match[1].str() +
                       "\r\nX-Calepa-Token: " + match[2].str() + "\r\nConnection: close\r\n\r\n");
  }
  std::string readStderr(const std::string& name = "stderr") {
    std::ifstream in(folder / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder;
  pid_t pid = -1;
  std::string address;
  // The programs launched and not yet stopped or killed by a test, which TearDown has to end.
  std::vector<pid_t> launched_;
};

TEST_F(BrowserMode, PrintsItsAddressAndGuardsItsApi) {
  start();
  std::smatch match;
  // The whole line must match, with its final newline and a token of exactly 64 hexadecimal
  // digits.
  ASSERT_TRUE(std::regex_match(address, match,
                               std::regex(R"(http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]{64})\n)")))
      << address;
  const int port = std::stoi(match[1]);
  const std::string token = match[2];
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  EXPECT_NE(readStderr().find("mode navigateur"), std::string::npos)
      << "says why it is not a window";

  // The page itself needs no token, while the API asks for both the token and the program's own
  // host name. The body of the last request is 15 bytes long, as its header says, so only the
  // missing token is at fault.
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

  // Asked after the table of requests, so that the theme it reports shows whether the refused
  // command had any effect.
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
  // The kernel lists here the files mapped into the process, which includes libraries loaded while
  // it runs as well as those linked at the start.
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  // An empty or unreadable map would let the checks below pass without proving anything.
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
  // The stream is a temporary, so the file is written and closed at the end of the statement,
  // before the program starts.
  std::ofstream(notes) << "ceci n’est pas un document";

  // The program inherits the working directory of the test, which makes the bare file name below
  // resolve to the test's folder. The directory belongs to the whole test process, so it is put
  // back right after the start.
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  start({"Foyer.calepa"});
  fs::current_path(here);
  Json settings = parseJson(get("/api/views/settings").body);
  EXPECT_EQ(settings.find("fileName")->asString(), "Foyer.calepa");
  EXPECT_TRUE(settings.find("linkedToFile")->asBool());
  EXPECT_TRUE(settings.find("fileError")->isNull());
  EXPECT_TRUE(settings.find("documentHasContent")->asBool());
  // The writer writes the file back in its canonical form, after the answers.
  const auto canonical = [&] {
    std::ifstream written(foyer);
    // The file as first written has a space after "version": 7, where the canonical form has a
    // line break, so this text appears only once the program has rewritten it.
    return std::string(std::istreambuf_iterator<char>(written), {}).find("\"version\": 7,\n") !=
           std::string::npos;
  };
  // Waits up to 500 times 10 ms, about 5 seconds, and stops as soon as the file is rewritten.
  for (int i = 0; i < 500 && !canonical(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(canonical());
  stop();

  // Same data folder as before, so the program still knows Foyer.calepa as its linked file when it
  // is handed a file it cannot read.
  start({notes.string()});
  settings = parseJson(get("/api/views/settings").body);
  EXPECT_EQ(settings.find("fileName")->asString(), "Foyer.calepa");
  EXPECT_TRUE(settings.find("linkedToFile")->asBool());
  EXPECT_EQ(settings.find("fileError")->asString(), "invalid");
  EXPECT_TRUE(settings.find("documentHasContent")->asBool());
  EXPECT_NE(readStderr().find(notes.string() + " n’a pas pu être ouvert"), std::string::npos);
}

// A document kept by the program alone is never replaced without the page's
// confirmation: the file named on the command line is then left unopened.
TEST_F(BrowserMode, KeepsADocumentThatNoFileHolds) {
  const fs::path foyer = folder / "Foyer.calepa";
  std::ofstream(foyer) << R"({"version": 7, "accounts": [{"id": "a1", "name": "Compte joint",
    "bankId": "bnp-paribas", "accountType": "checking", "initialBalance": 125000}]})";
  const fs::path other = folder / "Autre.calepa";
  std::ofstream(other) << R"({"version": 7, "accounts": []})";
  // This first run only brings an account into the data folder; the command below then drops the
  // link to the file and keeps the document.
  start({foyer.string()});
  std::smatch match;
  ASSERT_TRUE(std::regex_search(address, match, std::regex(R"(:(\d+)/#token=([0-9a-f]+))")));
  const Answer kept =
      request(std::stoi(match[1]), "POST /api/commands/keepInBrowser HTTP/1.1\r\nHost: 127.0.0.1:" +
                                       match[1].str() + "\r\nX-Calepa-Token: " + match[2].str() +
                                       "\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
  ASSERT_EQ(kept.status, 200) << kept.body;
  stop();

  // This file has no accounts, so opening it would replace a document that no file holds any more.
  start({other.string()});
  const Json settings = parseJson(get("/api/views/settings").body);
  EXPECT_FALSE(settings.find("linkedToFile")->asBool());
  EXPECT_TRUE(settings.find("documentHasContent")->asBool());
  EXPECT_NE(readStderr().find(other.string() + " n’a pas été ouvert"), std::string::npos);
  // The page says so too, with the file's path, until a file command or a dismissal.
  const Json& notices = *settings.find("notices");
  // The count is asserted because the next lines read the first element.
  ASSERT_EQ(notices.asArray().size(), 1u) << writeJson(notices);
  EXPECT_EQ(notices.asArray()[0].find("kind")->asString(), "givenFileNotOpened");
  EXPECT_EQ(notices.asArray()[0].find("text")->asString(),
            "Le fichier " + other.string() +
                " n’a pas été ouvert : il remplacerait les données gardées par Calepa. Ouvrez-le "
                "avec « Ouvrir » pour confirmer.");
}

// One data folder has one writer: a second program started on it, with or
// without a file linked in the first, shows what the first one saved, says
// that it is read-only, and refuses every change; the first one keeps
// writing, and what it wrote is there at the next start.
TEST_F(BrowserMode, ASecondProgramOnTheDataFolderChangesNothing) {
  const fs::path foyer = folder / "Foyer.calepa";
  std::ofstream(foyer) << R"({"version": 7, "accounts": []})";
  const struct {
    const char* label;
    std::vector<std::string> firstArguments;
  } cases[] = {
      {"no-file", {}},
      {"linked-file", {foyer.string()}},
  };
  const auto account = [](const char* name) {
    return std::string(R"({"name": ")") + name + R"(", "bankId": "lcl", "initialBalance": "10"})";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A data folder for each case, so that the second does not start with the first one's document
    // or link.
    const fs::path data = folder / c.label;
    Instance first = launch(c.firstArguments, "first", data);
    ASSERT_EQ(call(first, "POST", "/api/commands/saveAccount", account("Compte A")).status, 200);
    // The save follows the answer: the second program starts once it landed.
    const fs::path kept = c.firstArguments.empty() ? data / "copie-locale.json" : foyer;
    // Gives the save up to about 5 seconds. Running out of time is not reported here, but the
    // check that the second program shows "Compte A" would then fail.
    for (int wait = 0; wait < 500; ++wait) {
      std::ifstream in(kept);
      if (std::string(std::istreambuf_iterator<char>(in), {}).find("Compte A") !=
          std::string::npos) {
        break;
      }
      ::usleep(10000);
    }

    // Started without a file in both cases: in the linked one it has to learn of the file from the
    // data folder.
    Instance second = launch({}, "second", data);
    // Each kind of change is tried: the document, a setting, the link to the file, and even
    // dismissing the notice that says the program is read-only.
    for (const auto& [path, body] : std::vector<std::pair<std::string, std::string>>{
             {"/api/commands/saveAccount", account("Compte B")},
             {"/api/commands/setTheme", R"({"mode": "dark"})"},
             {"/api/commands/keepInBrowser", "{}"},
             {"/api/commands/dismissNotice", R"({"kind": "readOnly"})"}}) {
      const Answer refused = call(second, "POST", path, body);
      EXPECT_EQ(refused.status, 409) << path;
      EXPECT_NE(refused.body.find("lecture seule"), std::string::npos) << refused.body;
    }
    const Json settings = parseJson(call(second, "GET", "/api/views/settings").body);
    const Json* notices = settings.find("notices");
    // Guards the reads of the first element, and requires the read-only notice to be the only one.
    ASSERT_TRUE(notices != nullptr && notices->isArray() && notices->asArray().size() == 1u);
    EXPECT_EQ(notices->asArray()[0].find("kind")->asString(), "readOnly");
    EXPECT_NE(notices->asArray()[0].find("text")->asString().find(data.string()),
              std::string::npos);
    EXPECT_NE(call(second, "GET", "/api/views/accounts").body.find("Compte A"), std::string::npos)
        << "shows what the first program saved";
    EXPECT_NE(readStderr("second").find("lecture seule"), std::string::npos);
    stop(second);

    // The second program has ended by now, and its end must not have cost the first one its right
    // to write.
    ASSERT_EQ(call(first, "POST", "/api/commands/saveAccount", account("Compte C")).status, 200);
    // This save is not waited for as the earlier one was: the stop itself has to let it finish,
    // since "Compte C" is expected at the next start.
    stop(first);
    Instance next = launch({}, "next", data);
    const std::string accounts = call(next, "GET", "/api/views/accounts").body;
    for (const char* name : {"Compte A", "Compte C"}) {
      EXPECT_NE(accounts.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(accounts.find("Compte B"), std::string::npos);
    // The same command got 409 while the first program was running.
    EXPECT_EQ(call(next, "POST", "/api/commands/setTheme", R"({"mode": "dark"})").status, 200)
        << "the folder's writer is gone: the next start writes it";
    stop(next);
  }
}

// "Conserver dans le navigateur" killed at any moment never leaves an empty
// document: the file stays linked until its local copy is complete.
TEST_F(BrowserMode, KeepInBrowserKilledMidwayKeepsTheDocument) {
  const fs::path foyer = folder / "Foyer.calepa";
  {
    // The block around this stream closes the file before the first launch reads it.
    std::ofstream out(foyer);
    out << R"({"version": 7, "accounts": [{"id": "a1", "name": "Compte joint",
      "bankId": "lcl", "accountType": "checking", "initialBalance": 0}], "operations": [)";
    // 60000 operations of some 90 bytes each make a file of over 5 MB, so that saving takes long
    // enough for a kill to fall in the middle of it.
    for (int i = 0; i < 60000; ++i) {
      out << (i ? "," : "") << R"({"id": "op-)" << i
          << R"(", "accountId": "a1", "date": "2026-01-10", "label": "Courses", "amount": -)" << i
          << "}";
    }
    out << "]}";
  }
  // The delays spread the kill from right after the request to well after it. Each run has its own
  // data folder, while the linked file is shared.
  for (const int delayMs : {0, 5, 20, 60, 150}) {
    SCOPED_TRACE(delayMs);
    const fs::path data = folder / ("data-" + std::to_string(delayMs));
    Instance first = launch({foyer.string()}, "first", data);
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(first.address, match, std::regex(R"(:(\d+)/#token=([0-9a-f]+))")));
    // The connection is made by hand because request waits for the whole answer, and here the
    // program must be killed before the answer is read.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(match[1])));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string keep =
        "POST /api/commands/keepInBrowser HTTP/1.1\r\nHost: 127.0.0.1:" + match[1].str() +
        "\r\nX-Calepa-Token: " + match[2].str() +
        "\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
    ::send(fd, keep.data(), keep.size(), MSG_NOSIGNAL);
    ::usleep(static_cast<useconds_t>(delayMs) * 1000);
    ::kill(first.pid, SIGKILL);
    ::waitpid(first.pid, nullptr, 0);
    // The process has already been waited for, so TearDown must not signal its id again.
    std::erase(launched_, first.pid);
    ::close(fd);

    Instance next = launch({}, "next", data);
    const Json settings = parseJson(call(next, "GET", "/api/views/settings").body);
    // Both outcomes are right, still linked to the file or kept locally, so the link is only
    // printed on failure; what counts is that the document is not empty.
    EXPECT_TRUE(settings.find("documentHasContent")->asBool())
        << "linked: " << settings.find("linkedToFile")->asBool();
    stop(next);
  }
}

// A data folder whose disk is full: the program starts all the same, shows
// the linked file and says that the local store is full.
TEST_F(BrowserMode, StartsOnAFullDataFolder) {
  const fs::path small = folder / "small";
  fs::create_directories(small);
  // A file system of 512 KB can be filled at once without touching the real disk. Mounting needs
  // privileges, so the test is skipped where they are absent.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=512k") != 0) {
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
  }
  struct Unmount {
    fs::path path;
    // Runs however the test ends, a failed assertion included, and before TearDown removes the
    // folder. The detached unmount works even if a program still has files open there.
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{small};
  const fs::path foyer = folder / "Foyer.calepa";
  std::ofstream(foyer) << R"({"version": 7, "accounts": [{"id": "a1", "name": "Compte joint",
    "bankId": "lcl", "accountType": "checking", "initialBalance": 0}]})";
  // The first run happens while there is still room, so that the link gets saved. The linked file
  // lies outside the small file system and stays readable.
  Instance first = launch({foyer.string()}, "first", small / "data");
  stop(first);
  {
    std::ofstream fill(small / "plein", std::ios::binary);
    const std::string block(4096, '\0');
    // Writes blocks of 4096 bytes until one fails, at most about 128 of them in 512 KB. The file
    // is left in place to hold the space.
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  Instance next = launch({}, "next", small / "data");
  // An address with a token shows that the program got through its start although it could not
  // write.
  ASSERT_NE(next.address.find("#token="), std::string::npos) << readStderr("next");
  const Json settings = parseJson(call(next, "GET", "/api/views/settings").body);
  EXPECT_TRUE(settings.find("linkedToFile")->asBool());
  EXPECT_EQ(settings.find("fileName")->asString(), "Foyer.calepa");
  const std::string notices = writeJson(*settings.find("notices"));
  EXPECT_NE(notices.find("localStoreFull"), std::string::npos) << notices;
  // The account can be shown because it is read from the linked file, which the full disk does not
  // affect.
  EXPECT_NE(call(next, "GET", "/api/views/accounts").body.find("Compte joint"), std::string::npos);
  stop(next);
}

}  // namespace
