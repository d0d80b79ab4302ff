#include "features/document/record_list_ops.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/json.h"

namespace calepa {
namespace {

// A record as the features' records are: its stored form, its id, and
// whether the stored element is a record at all. `tag` tells copies apart.
struct Item {
  Json json;
  std::string id;
  bool active = true;
  bool isRecord() const { return json.isObject(); }
};
using Pointer = std::shared_ptr<const Item>;

Pointer record(std::string id, std::string tag, bool active = true) {
  return std::make_shared<const Item>(
      Item{Json(JsonObject{{"id", Json(id)}, {"tag", Json(tag)}}), id, active});
}
// A stored element that is not an object, whose typed id happens to match.
Pointer stray(std::string id) { return std::make_shared<const Item>(Item{Json(7), id, true}); }

std::vector<std::string> tags(const RecordList<Item>& list) {
  std::vector<std::string> out;
  for (const Pointer& each : list) {
    const Json* tag = each->json.find("tag");
    out.push_back(tag != nullptr ? std::string(tag->asString()) : "stray");
  }
  return out;
}

RecordList<Item> sample() {
  // "b" twice, and a stray element with the id "a" before the record "a".
  return RecordList<Item>{stray("a"), record("a", "a1"), record("b", "b1"), record("c", "c1"),
                          record("b", "b2")};
}

TEST(RecordListOps, UpsertReplacesTheFirstRecordWithTheIdOrAppends) {
  struct Case {
    const char* name;
    Pointer record;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"replaces the first of two records with the id",
       record("b", "b3"),
       {"stray", "a1", "b3", "c1", "b2"}},
      {"skips an element that is not a record",
       record("a", "a2"),
       {"stray", "a2", "b1", "c1", "b2"}},
      {"appends a new id", record("d", "d1"), {"stray", "a1", "b1", "c1", "b2", "d1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordList<Item> list = sample();
    EXPECT_EQ(tags(upsertRecord(list, c.record)), c.expected);
    EXPECT_EQ(tags(list), (std::vector<std::string>{"stray", "a1", "b1", "c1", "b2"}));
  }
}

TEST(RecordListOps, AnUpsertOfTheStoredTextKeepsTheStoredRecord) {
  const RecordList<Item> list = sample();
  const RecordList<Item> next = upsertRecord(list, record("c", "c1"));
  EXPECT_TRUE(next == list);  // the same records, pointer for pointer
  EXPECT_EQ(next[3], list[3]);
}

TEST(RecordListOps, RemoveTakesOutTheFirstRecordWithTheIdOnly) {
  struct Case {
    const char* name;
    const char* id;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"the first of two", "b", {"stray", "a1", "c1", "b2"}},
      {"never an element that is not a record", "a", {"stray", "b1", "c1", "b2"}},
      {"nothing for an unknown id", "z", {"stray", "a1", "b1", "c1", "b2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tags(removeRecord(sample(), c.id)), c.expected);
  }
  // Removing again reaches the next record with the id.
  EXPECT_EQ(tags(removeRecord(removeRecord(sample(), "b"), "b")),
            (std::vector<std::string>{"stray", "a1", "c1"}));
}

TEST(RecordListOps, SetActiveChangesTheFirstRecordWithTheIdWhenItDiffers) {
  int built = 0;
  const auto withActive = [&](bool active) {
    return [&built, active](const Item& stored) {
      ++built;
      Item next = stored;
      next.active = active;
      next.json = stored.json.with("tag", Json(stored.id + (active ? "-on" : "-off")));
      return next;
    };
  };
  const RecordList<Item> list = sample();
  EXPECT_EQ(tags(setRecordActive(list, "b", false, withActive(false))),
            (std::vector<std::string>{"stray", "a1", "b-off", "c1", "b2"}));
  EXPECT_EQ(built, 1);
  // Already active, or no record with the id: the list as it was, nothing built.
  EXPECT_TRUE(setRecordActive(list, "b", true, withActive(true)) == list);
  EXPECT_TRUE(setRecordActive(list, "z", false, withActive(false)) == list);
  EXPECT_EQ(built, 1);
}

TEST(RecordListOps, ChangesFollowTheListsIndexOfIds) {
  // Look-ups after each change find what a scan finds.
  RecordList<Item> list = sample();
  ASSERT_NE(list.findRecord("b"), nullptr);  // the index is made
  list = removeRecord(list, "b");
  EXPECT_EQ(tags(list)[2], "c1");
  EXPECT_EQ(list.findRecord("b"), list[3].get());
  list = upsertRecord(list, record("e", "e1"));
  EXPECT_EQ(list.findRecord("e"), list.back().get());
  list = removeRecord(list, "b");
  EXPECT_EQ(list.findRecord("b"), nullptr);
  EXPECT_EQ(list.findRecord("a"), list[1].get());
}

}  // namespace
}  // namespace calepa
