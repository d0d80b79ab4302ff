#pragma once

// Errors of the storage layer and the error-or-value result of its factories.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace calepa {

// Raised when the system refuses a file or database operation. The message
// names the path and carries the system's reason ("…: No such file or
// directory"), which is what the file port reads to tell a missing file apart.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // A failed system call's error number, kept so that callers can say why
  // in the user's words.
  StorageError(const std::string& message, int systemError)
      : std::runtime_error(message), systemError_(systemError) {}
  int systemError() const { return systemError_; }

 private:
  int systemError_ = 0;
};

// The outcome of a fallible factory: a value, or the message of its failure.
template <typename T>
class Result {
 public:
  static Result success(T value) { return Result(std::move(value), {}); }
  static Result failure(std::string message) { return Result(std::nullopt, std::move(message)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  const std::string& error() const { return error_; }

 private:
  Result(std::optional<T> value, std::string error)
      : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

}  // namespace calepa
