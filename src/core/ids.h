#pragma once

// Record identifiers: random version-4 UUIDs in lower case, 36 characters
// ("3f0c2a9e-7b1d-4c2e-9a4f-0b5e6d7c8a91"). Features take an IdSource so that
// tests can give predictable identifiers.

#include <cstdint>
#include <string>

namespace calepa {

// A new identifier from the operating system's cryptographic random source.
// Throws std::system_error if that source cannot be read.
std::string newId();

class IdSource {
 public:
  virtual ~IdSource() = default;
  virtual std::string next() = 0;
};

// newId() for every call.
class SystemIdSource final : public IdSource {
 public:
  std::string next() override { return newId(); }
};

// Well-formed version-4 identifiers numbered from `first`:
// "00000000-0000-4000-8000-000000000001", then ...002; for tests.
class SequentialIdSource final : public IdSource {
 public:
  explicit SequentialIdSource(std::uint64_t first = 1) : counter_(first) {}
  std::string next() override;

 private:
  std::uint64_t counter_;
};

}  // namespace calepa
