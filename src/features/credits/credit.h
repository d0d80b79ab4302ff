#pragma once

// The terms of a loan, kept in the `credit` sub-record of a credit account.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/json.h"
#include "core/money.h"

namespace calepa {

// Fields: principal (cents), annualRate (thousandths of a percent), installments,
// startDate (YYYY-MM-DD), insurance (cents), contractNumber (optional). Loading
// keeps them as stored, valid or not; a numeric field is set here only when the
// stored value is a finite whole number, so a completeness check can tell a
// stored 0 from a missing or malformed value.
struct CreditTerms {
  Json json;
  std::optional<Cents> principal;
  std::optional<std::int64_t> annualRate;
  std::optional<std::int64_t> installments;
  std::optional<std::string_view> startDate;
  std::optional<Cents> insurance;
  std::optional<std::string_view> contractNumber;

  static CreditTerms fromJson(Json json);
  bool isRecord() const { return json.isObject(); }
};

// The load-time normalisation of a stored `credit` sub-record: a text
// `contractNumber` is trimmed and removed when it is empty; every other member
// (a contract number that is not a text included) is kept exactly as stored. A
// value that is not an object, or needs no change, is returned unchanged.
Json normaliseCreditTerms(const Json& stored);

}  // namespace calepa
