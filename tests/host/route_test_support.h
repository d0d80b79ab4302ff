#pragma once

// The host's route table in desktop mode over a real store in a fresh folder,
// and the requests a test sends it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/clock.h"
#include "core/json.h"
#include "host/page_dialogs.h"
#include "host/router.h"
#include "storage/app_store.h"
#include "storage/storage.h"

namespace calepa::testing {

class RouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's suite and name keep runs side by side out of each other's
    // folder.
    folder = std::filesystem::temp_directory_path() /
             ("calepa-routes-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto opened = Storage::open(folder / "data", dialogs, clock);
    ASSERT_TRUE(opened) << opened.error();
    storage = std::move(opened.value());
    router = std::make_unique<Router>(
        hostRoutes(), RouteContext{storage->appStore(), storage->localStore(), clock, nullptr},
        nullptr, std::span<const EmbeddedAsset>{}, RouterOptions{});
  }
  void TearDown() override {
    // The router goes before the storage whose stores it was given, and the folder goes last.
    router.reset();
    storage.reset();
    std::filesystem::remove_all(folder);
  }

  struct Answer {
    int status;
    Json body;
  };
  Answer send(std::string method, std::string target, const Json& body = Json()) {
    HttpRequest request;
    request.method = std::move(method);
    const std::size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos) request.query = target.substr(question + 1);
    if (!body.isNull()) request.body = writeJson(body);
    const HttpResponse response = router->handle(request);
    return {response.status, parseJson(response.body)};
  }
  Answer command(std::string name, const Json& body) {
    return send("POST", "/api/commands/" + name, body);
  }
  // The answer of "openFile" once its dialog has been answered with the file;
  // a dialog that never shows fails the test and answers 0.
  Answer openThroughDialog(const std::filesystem::path& file) {
    auto opened =
        std::async(std::launch::async, [this] { return command("openFile", Json(JsonObject{})); });
    std::optional<PendingDialog> dialog;
    for (int i = 0; i < 5000 && !dialog; ++i) {
      dialog = dialogs.pending();
      if (!dialog) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(dialog) << "the open dialog never showed";
    if (!dialog) return {0, Json()};
    EXPECT_EQ(dialogs.answer(dialog->id, file.string()), DialogAnswer::Accepted);
    return opened.get();
  }
  // The view's answer: its status and model.
  Answer get(const std::string& target) { return send("GET", "/api/views/" + target); }
  // A new account of the type at the bank "lcl", its opening balance as typed.
  std::string addAccount(const std::string& name, const std::string& type,
                         const std::string& initialBalance = "0") {
    const Answer answer =
        command("saveAccount", Json(JsonObject{{"name", Json(name)},
                                               {"bankId", Json("lcl")},
                                               {"accountType", Json(type)},
                                               {"initialBalance", Json(initialBalance)}}));
    EXPECT_EQ(answer.status, 200) << writeJson(answer.body);
    return std::string(answer.body.find("id")->asString());
  }
  // The view's model, whatever the status.
  Json view(std::string target) { return send("GET", "/api/views/" + target).body; }
  std::uint64_t revision() { return storage->appStore().revision(); }

  std::filesystem::path folder;
  // Noon UTC on 1 January 2026.
  FixedClock clock{std::chrono::system_clock::time_point(std::chrono::seconds(1767268800))};
  PageDialogs dialogs{[] { return std::string("dialog"); }, std::chrono::seconds(1)};
  std::unique_ptr<Storage> storage;
  std::unique_ptr<Router> router;
};

}  // namespace calepa::testing
