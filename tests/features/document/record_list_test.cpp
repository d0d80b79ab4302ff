#include "features/document/record_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace calepa {
namespace {

// Ids repeat every 700 records, as a file may hold the same id twice.
struct Item {
  int number = 0;
  std::string id;
  bool isRecord() const { return number % 11 != 5; }
};
using Pointer = std::shared_ptr<const Item>;

Pointer item(int number) {
  return std::make_shared<const Item>(Item{number, "id-" + std::to_string(number % 700)});
}

std::vector<Pointer> contents(const RecordList<Item>& list) {
  std::vector<Pointer> out;
  for (const Pointer& each : list) out.push_back(each);
  return out;
}

// The list holds what a vector given the same edits holds, in the same order,
// through iteration, indexing and its chunks alike.
void expectSame(const RecordList<Item>& list, const std::vector<Pointer>& model) {
  ASSERT_EQ(list.size(), model.size());
  EXPECT_EQ(contents(list), model);
  for (std::size_t i = 0; i < model.size(); i += 1 + model.size() / 50) {
    EXPECT_EQ(list[i], model[i]) << "at " << i;
  }
  // Jumps of every length, forward and back, inside a chunk and across.
  auto at = list.begin();
  std::ptrdiff_t position = 0;
  for (const std::ptrdiff_t jump : {3, 60, -2, 1, 130, -70, 5, 64, -64}) {
    if (position + jump < 0 || position + jump >= static_cast<std::ptrdiff_t>(model.size())) {
      continue;
    }
    at += jump;
    position += jump;
    EXPECT_EQ(*at, model[static_cast<std::size_t>(position)]) << "at " << position;
  }
  EXPECT_EQ(list.toVector(), model);
  for (const int id : {0, 1, 5, 16, 350, 699}) {
    const std::string wanted = "id-" + std::to_string(id);
    const auto first = std::find_if(model.begin(), model.end(), [&](const Pointer& p) {
      return p->isRecord() && p->id == wanted;
    });
    const std::size_t expected = first == model.end()
                                     ? RecordList<Item>::npos
                                     : static_cast<std::size_t>(first - model.begin());
    EXPECT_EQ(list.findById(wanted), expected) << wanted;
    EXPECT_EQ(list.findRecord(wanted), first == model.end() ? nullptr : first->get()) << wanted;
  }
}

// Random edits of both kinds of list, with copies taken along the way: each
// copy keeps what it held when it was taken, whatever the later edits.
TEST(RecordList, FollowsAVectorThroughRandomEditsAndKeepsEveryCopy) {
  struct Case {
    const char* name;
    std::size_t start;  // records to begin with
    int appendWeight;   // out of 10, the rest split between the other edits
    std::size_t edits;
  };
  const Case cases[] = {
      {"appends only", 0, 10, 9000},
      {"empty, mostly appends", 0, 7, 3000},
      {"a few chunks, mixed edits", 300, 3, 3000},
      {"many chunks, mostly removals", 20000, 1, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(42);
    int next = 0;
    std::vector<Pointer> model;
    for (std::size_t i = 0; i < c.start; ++i) model.push_back(item(next++));
    RecordList<Item> list(model);
    std::vector<std::pair<RecordList<Item>, std::vector<Pointer>>> copies;
    for (std::size_t step = 0; step < c.edits; ++step) {
      const int kind = static_cast<int>(random() % 10);
      const std::size_t size = model.size();
      const auto at = [&](std::size_t bound) { return bound == 0 ? 0 : random() % bound; };
      if (kind < c.appendWeight || size == 0) {
        model.push_back(item(next));
        list.push_back(item(next++));
        list.set(list.size() - 1, model.back());
      } else if (kind % 4 == 0) {
        const std::size_t i = at(size + 1);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(i), item(next++));
        list.insert(i, model[i]);
      } else if (kind % 4 == 1) {
        const std::size_t i = at(size);
        model[i] = item(next++);
        list.set(i, model[i]);
      } else if (kind % 4 == 2) {
        const std::size_t i = at(size);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        list.erase(i);
      } else {
        const int modulus = 2 + static_cast<int>(random() % 30);
        std::erase_if(model, [&](const Pointer& p) { return p->number % modulus == 0; });
        erase_if(list, [&](const Pointer& p) { return p->number % modulus == 0; });
      }
      if (step % 97 == 0) copies.emplace_back(list, model);
      // Look-ups along the way, so that the index is made early and then
      // follows the edits.
      if (step % 301 == 0) {
        EXPECT_EQ(list.findById("id-1") == RecordList<Item>::npos,
                  std::none_of(model.begin(), model.end(),
                               [](const Pointer& p) { return p->isRecord() && p->id == "id-1"; }));
      }
    }
    expectSame(list, model);
    for (const auto& [copy, held] : copies) expectSame(copy, held);
  }
}

TEST(RecordList, WritableAccessChangesOnlyItsOwnCopy) {
  std::vector<Pointer> model;
  for (int i = 0; i < 1000; ++i) model.push_back(item(i));
  const RecordList<Item> original(model);
  ASSERT_EQ(original.findById("id-3"), 3u);  // the index is made, and shared
  RecordList<Item> changed = original;
  for (auto& each : changed) {
    if (each->number % 3 == 0) each = item(-each->number);
  }
  changed[999] = item(5000);
  expectSame(original, model);
  EXPECT_EQ(changed[3]->number, -3);
  EXPECT_EQ(changed[4], model[4]);
  EXPECT_EQ(changed[999]->number, 5000);
  // Look-ups by id see the writes: "id-3" is now only at 703, and the one
  // record with "id-300" was replaced.
  EXPECT_EQ(changed.findById("id-3"), 703u);
  EXPECT_EQ(changed.findById("id-300"), RecordList<Item>::npos);
  EXPECT_EQ(original.findById("id-3"), 3u);
}

// The common head and tail of two versions, as the indexes carried between
// versions read them.
TEST(RecordList, FindsTheCommonHeadAndTailOfTwoVersions) {
  std::vector<Pointer> model;
  for (int i = 0; i < 5000; ++i) model.push_back(item(i));
  const RecordList<Item> base(model);
  struct Case {
    const char* name;
    void (*edit)(RecordList<Item>&);
    std::size_t prefix;
    std::size_t suffix;
  };
  const Case cases[] = {
      {"unchanged", [](RecordList<Item>&) {}, 5000, 5000},
      {"one appended", [](RecordList<Item>& l) { l.push_back(item(-1)); }, 5000, 0},
      {"one replaced", [](RecordList<Item>& l) { l.set(2100, item(-1)); }, 2100, 2899},
      {"one inserted", [](RecordList<Item>& l) { l.insert(70, item(-1)); }, 70, 4930},
      {"one removed", [](RecordList<Item>& l) { l.erase(4000); }, 4000, 999},
      {"first and last replaced",
       [](RecordList<Item>& l) {
         l.set(0, item(-1));
         l.set(4999, item(-2));
       },
       0, 0},
      {"rebuilt from the same records",
       [](RecordList<Item>& l) { l = RecordList<Item>(l.toVector()); }, 5000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordList<Item> edited = base;
    c.edit(edited);
    EXPECT_EQ(commonPrefix(base, edited), c.prefix);
    EXPECT_EQ(commonSuffix(base, edited), c.suffix);
  }
}

}  // namespace
}  // namespace calepa
