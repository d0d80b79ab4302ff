#pragma once

// A list of shared immutable records that versions of the document share by
// structure: a tree of chunks. Leaves hold up to kFanout record pointers,
// inner nodes up to kFanout children and the number of records under each.
// Copying a list copies one pointer; a change copies the nodes on the path to
// what it changes (a few kilobytes) and shares every other node with the list
// it was made from, so a version of a large document costs what its change
// costs, and a history of versions what its changes cost.
//
// A node shared with another list is never changed: a change first copies
// each node of its path that is not held by this list alone. Nodes a list
// holds alone are changed in place, which makes a run of changes on one copy
// (a loop building a list) as cheap as on a vector. Records keep the order
// the list was given.

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace calepa {

// True for an element of a stored list that is a record. Lists loading takes
// unchanged may hold other elements, kept as stored (their records have
// `isRecord()`); the other lists hold records only.
template <typename T>
bool isListedRecord(const T& record) {
  if constexpr (requires { record.isRecord(); }) {
    return record.isRecord();
  } else {
    return true;
  }
}

template <typename T>
class RecordList {
 public:
  using value_type = std::shared_ptr<const T>;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using const_reference = const value_type&;
  using reference = const value_type&;

  static constexpr int kBits = 6;
  static constexpr std::size_t kFanout = std::size_t{1} << kBits;

  class const_iterator;
  class iterator;

  RecordList() = default;
  RecordList(std::initializer_list<value_type> records) {
    assignFrom(records.begin(), records.end());
  }
  explicit RecordList(const std::vector<value_type>& records) {
    assignFrom(records.begin(), records.end());
  }
  template <typename It>
  RecordList(It first, It last) {
    assignFrom(first, last);
  }
  RecordList(const RecordList& other)
      : root_(other.root_),
        size_(other.size_),
        height_(other.height_),
        dense_(other.dense_),
        ids_(other.ids()),
        hasIds_(ids_.load() != nullptr) {}
  RecordList(RecordList&& other) noexcept : RecordList() { *this = std::move(other); }
  RecordList& operator=(const RecordList& other) {
    if (this != &other) {
      root_ = other.root_;
      size_ = other.size_;
      height_ = other.height_;
      dense_ = other.dense_;
      setIds(other.ids());
    }
    return *this;
  }
  RecordList& operator=(RecordList&& other) noexcept {
    if (this != &other) {
      root_ = std::move(other.root_);
      size_ = std::exchange(other.size_, 0);
      height_ = std::exchange(other.height_, 0);
      dense_ = std::exchange(other.dense_, true);
      setIds(other.ids());
      other.setIds(nullptr);
    }
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Nothing to reserve: chunks are made as they fill. Kept so that code
  // building a list reads as it would with a vector.
  void reserve(std::size_t) {}
  void clear() {
    root_.reset();
    size_ = 0;
    height_ = 0;
    dense_ = true;
    setIds(nullptr);
  }

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The position of the first record (isListedRecord) with the id, or npos.
  // The index of ids is made at the first look-up, then kept up to date by
  // every change made through set, push_back, insert, erase and removeIf, and
  // shared between versions as the chunks are: a new id is known absent at
  // once, and a record is found by comparing pointers, not ids.
  std::size_t findById(std::string_view id) const {
    const std::shared_ptr<IdNode> index = idIndex();
    const IdSlot* slot = findSlot(*index, id, idKey());
    if (slot == nullptr) return npos;
    if (slot->count == 1 && slot->holderListed) {
      const T* wanted = slot->holder.get();
      std::size_t position = 0;
      std::size_t found = npos;
      forEachChunk([&](std::span<const value_type> chunk) {
        if (found != npos) return;
        for (std::size_t i = 0; i < chunk.size(); ++i) {
          if (chunk[i].get() == wanted) {
            found = position + i;
            return;
          }
        }
        position += chunk.size();
      });
      return found;
    }
    // Several records share the id (a file may hold such): the first one.
    std::size_t position = 0;
    for (const value_type& record : *this) {
      if (isListedRecord(*record) && record->id == id) return position;
      ++position;
    }
    return npos;
  }

  // The first record with the id, as findById finds it, or nullptr; without
  // walking the list when one record alone has the id.
  value_type findShared(std::string_view id) const {
    const std::shared_ptr<IdNode> index = idIndex();
    const IdSlot* slot = findSlot(*index, id, idKey());
    if (slot == nullptr) return nullptr;
    if (slot->count == 1 && slot->holderListed) return slot->holder;
    const std::size_t position = findById(id);
    return position == npos ? nullptr : (*this)[position];
  }
  const T* findRecord(std::string_view id) const {
    const std::shared_ptr<IdNode> index = idIndex();
    const IdSlot* slot = findSlot(*index, id, idKey());
    if (slot == nullptr) return nullptr;
    if (slot->count == 1 && slot->holderListed) return slot->holder.get();
    const std::size_t position = findById(id);
    return position == npos ? nullptr : (*this)[position].get();
  }

  const value_type& operator[](std::size_t index) const {
    assert(index < size_);
    if (dense_) {
      // Every node but the last of each level is full: the digits of the
      // index name the path.
      const Node* node = root_.get();
      for (int level = height_; level > 0; --level) {
        node = asInner(*node).children[(index >> (kBits * level)) & (kFanout - 1)].get();
      }
      return asLeaf(*node).records[index & (kFanout - 1)];
    }
    const Node* node = root_.get();
    while (!node->leaf) {
      const Inner& inner = asInner(*node);
      const std::size_t child = inner.childAt(index);
      if (child > 0) index -= inner.ends[child - 1];
      node = inner.children[child].get();
    }
    return asLeaf(*node).records[index];
  }
  const value_type& at(std::size_t index) const {
    if (index >= size_) throw std::out_of_range("RecordList::at");
    return (*this)[index];
  }
  const value_type& front() const { return (*this)[0]; }
  const value_type& back() const { return (*this)[size_ - 1]; }

  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  std::reverse_iterator<const_iterator> rbegin() const {
    return std::reverse_iterator<const_iterator>(end());
  }
  std::reverse_iterator<const_iterator> rend() const {
    return std::reverse_iterator<const_iterator>(begin());
  }

  // Writable access, for code written as for a vector: each chunk reached
  // through it is first made this list's own (copied when shared), so that a
  // loop over a whole list through these copies every chunk of it. Changes of
  // a few records go through set, push_back, insert and erase, which copy
  // only the path to them. A list is not to be copied while one of its
  // writable iterators is in use. The index of ids cannot follow writes
  // through these: it is let go, to be made again at the next look-up.
  value_type& operator[](std::size_t index) {
    return *(begin() + static_cast<std::ptrdiff_t>(index));
  }
  value_type& front() { return (*this)[0]; }
  value_type& back() { return (*this)[size_ - 1]; }
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size_); }

  template <typename... Args>
  void emplace_back(Args&&... args) {
    push_back(value_type(std::forward<Args>(args)...));
  }

  // Replaces the record at `index`.
  void set(std::size_t index, value_type record) {
    assert(index < size_);
    NodePtr* slot = &root_;
    while (!(*slot)->leaf) {
      Inner* inner = uniqueInner(*slot);
      const std::size_t child = inner->childAt(index);
      if (child > 0) index -= inner->ends[child - 1];
      slot = &inner->children[child];
    }
    Leaf* leaf = uniqueLeaf(*slot);
    unindex(leaf->records[index]);
    reindex(record);
    leaf->records[index] = std::move(record);
  }

  void push_back(value_type record) { insert(size_, std::move(record)); }
  void insert(std::size_t index, value_type record) {
    assert(index <= size_);
    reindex(record);
    if (root_ == nullptr) root_ = std::make_shared<Leaf>();
    NodePtr split = insertInto(root_, index, std::move(record));
    if (split != nullptr) {
      auto top = std::make_shared<Inner>();
      top->append(std::move(root_));
      top->append(std::move(split));
      root_ = std::move(top);
      ++height_;
    }
    // Appending keeps every node but the last full; an insertion elsewhere
    // may split one in halves.
    dense_ = dense_ && index == size_;
    ++size_;
  }
  iterator insert(const_iterator at, value_type record) {
    const std::size_t index = at.index();
    insert(index, std::move(record));
    return iterator(this, index);
  }

  void erase(std::size_t index) {
    assert(index < size_);
    unindex((*this)[index]);
    dense_ = dense_ && index + 1 == size_;
    eraseFrom(root_, index);
    --size_;
    settleRoot();
  }
  iterator erase(const_iterator at) {
    const std::size_t index = at.index();
    erase(index);
    return iterator(this, index);
  }
  iterator erase(const_iterator first, const_iterator last) {
    for (std::size_t n = last.index() - first.index(); n > 0; --n) erase(first.index());
    return iterator(this, first.index());
  }
  template <typename It>
  iterator insert(const_iterator at, It first, It last) {
    std::size_t index = at.index();
    for (It it = first; it != last; ++it) insert(index++, *it);
    return iterator(this, at.index());
  }

  // Removes every record for which `remove(record)` holds; gives how many.
  // Chunks without such a record stay shared.
  template <typename Remove>
  std::size_t removeIf(Remove&& remove) {
    if (root_ == nullptr) return 0;
    std::vector<value_type> gone;
    auto removing = [&](const value_type& record) {
      if (!remove(record)) return false;
      gone.push_back(record);
      return true;
    };
    const std::size_t removed = removeFrom(root_, removing);
    for (const value_type& record : gone) unindex(record);
    if (removed > 0) dense_ = false;
    size_ -= removed;
    settleRoot();
    return removed;
  }

  // Calls `use` with each chunk of consecutive records, in order.
  template <typename Use>
  void forEachChunk(Use&& use) const {
    if (root_ != nullptr) visitChunks(*root_, use);
  }

  // The records in a plain vector, for code that sorts or pairs them.
  // A list of `count` records, the i-th given by `make(i)`, made in place.
  template <typename Make>
  static RecordList generated(std::size_t count, Make&& make) {
    RecordList list;
    // The chunks first, then the records: made in between, chunks would
    // break up the records' memory, which every pass over a list reads in
    // order.
    std::vector<NodePtr> leaves((count + kFanout - 1) / kFanout);
    for (NodePtr& leaf : leaves) leaf = std::make_shared<Leaf>();
    for (std::size_t i = 0; i < count; ++i) {
      Leaf& leaf = static_cast<Leaf&>(*leaves[i / kFanout]);
      leaf.records[leaf.count++] = make(i);
    }
    list.size_ = count;
    list.buildLevels(std::move(leaves));
    return list;
  }

  std::vector<value_type> toVector() const {
    std::vector<value_type> out;
    out.reserve(size_);
    forEachChunk([&](std::span<const value_type> chunk) {
      out.insert(out.end(), chunk.begin(), chunk.end());
    });
    return out;
  }

  // How many first records the two lists hold in common (the same pointers),
  // and how many last ones. Chunks both lists share at the same place are
  // skipped whole.
  friend std::size_t commonPrefix(const RecordList& a, const RecordList& b) {
    const std::size_t limit = std::min(a.size_, b.size_);
    if (a.root_ == b.root_) return limit;
    std::size_t i = 0;
    while (i < limit) {
      const Chunk x = a.chunkAt(i);
      const Chunk y = b.chunkAt(i);
      if (x.records.data() == y.records.data() && x.start == y.start) {
        i = std::min(limit, x.start + x.records.size());
        continue;
      }
      const std::size_t stop =
          std::min({limit, x.start + x.records.size(), y.start + y.records.size()});
      while (i < stop && x.records[i - x.start] == y.records[i - y.start]) ++i;
      if (i < stop) return i;
    }
    return limit;
  }
  friend std::size_t commonSuffix(const RecordList& a, const RecordList& b) {
    const std::size_t limit = std::min(a.size_, b.size_);
    if (a.root_ == b.root_) return limit;
    std::size_t k = 0;  // records in common from the ends
    while (k < limit) {
      const std::size_t ia = a.size_ - 1 - k;
      const std::size_t ib = b.size_ - 1 - k;
      const Chunk x = a.chunkAt(ia);
      const Chunk y = b.chunkAt(ib);
      if (x.records.data() == y.records.data() && a.size_ - x.start == b.size_ - y.start) {
        k = std::min(limit, a.size_ - x.start);
        continue;
      }
      // Both chunks reach at least down to these positions.
      const std::size_t run = std::min({limit - k, ia - x.start + 1, ib - y.start + 1});
      std::size_t step = 0;
      while (step < run && x.records[ia - step - x.start] == y.records[ib - step - y.start]) ++step;
      k += step;
      if (step < run) return k;
    }
    return limit;
  }

  friend bool operator==(const RecordList& a, const RecordList& b) {
    return a.size_ == b.size_ && commonPrefix(a, b) == a.size_;
  }

  // A leaf's records and the position of its first record in the list.
  struct Chunk {
    std::span<const value_type> records;
    std::size_t start = 0;
  };

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = RecordList::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;
    const_iterator(const RecordList* list, std::size_t index) : list_(list), index_(index) {
      seat();
    }

    std::size_t index() const { return index_; }
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    reference operator[](difference_type n) const { return *(*this + n); }

    // Stepping stays inside the current chunk and finds the next one when it
    // leaves it.
    const_iterator& operator++() {
      ++index_;
      if (++at_ == chunkEnd_) [[unlikely]] {
        seat();
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    const_iterator& operator--() { return *this += -1; }
    const_iterator operator--(int) {
      const_iterator was = *this;
      --*this;
      return was;
    }
    const_iterator& operator+=(difference_type n) {
      index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
      if (at_ != nullptr && n >= chunkBegin_ - at_ && n < chunkEnd_ - at_) {
        at_ += n;  // inside the same chunk
      } else {
        seat();
      }
      return *this;
    }
    const_iterator& operator-=(difference_type n) { return *this += -n; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.index_ == b.index_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
      return a.index_ <=> b.index_;
    }

   private:
    // Finds the chunk of index_ (none past the end).
    // The iterator's fields are set from a returned value, so that the
    // iterator of a loop stays in registers.
    void seat() {
      const Place place = placeOf(list_, index_);
      at_ = place.at;
      chunkBegin_ = place.begin;
      chunkEnd_ = place.end;
    }
    struct Place {
      const value_type* at;
      const value_type* begin;
      const value_type* end;
    };
    [[gnu::noinline]] static Place placeOf(const RecordList* list, std::size_t index) {
      if (list == nullptr || index >= list->size_) return Place{nullptr, nullptr, nullptr};
      const Chunk chunk = list->chunkAt(index);
      const value_type* begin = chunk.records.data();
      return Place{begin + (index - chunk.start), begin, begin + chunk.records.size()};
    }

    const RecordList* list_ = nullptr;
    std::size_t index_ = 0;
    const value_type* at_ = nullptr;  // the record at index_
    const value_type* chunkBegin_ = nullptr;
    const value_type* chunkEnd_ = nullptr;
  };

  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = RecordList::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = value_type*;
    using reference = value_type&;

    iterator() = default;
    iterator(RecordList* list, std::size_t index) : list_(list), index_(index) {}
    operator const_iterator() const { return const_iterator(list_, index_); }

    std::size_t index() const { return index_; }
    reference operator*() const {
      if (index_ < start_ || index_ >= start_ + count_) {
        start_ = list_->ownChunkAt(index_, records_, count_);
      }
      return records_[index_ - start_];
    }
    pointer operator->() const { return &**this; }
    reference operator[](difference_type n) const { return *(*this + n); }

    iterator& operator++() {
      ++index_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++index_;
      return was;
    }
    iterator& operator--() {
      --index_;
      return *this;
    }
    iterator operator--(int) {
      iterator was = *this;
      --index_;
      return was;
    }
    iterator& operator+=(difference_type n) {
      index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
      return *this;
    }
    iterator& operator-=(difference_type n) { return *this += -n; }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator+(difference_type n, iterator it) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) {
      return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.index_ <=> b.index_; }

   private:
    RecordList* list_ = nullptr;
    std::size_t index_ = 0;
    mutable value_type* records_ = nullptr;
    mutable std::size_t start_ = 0;
    mutable std::size_t count_ = 0;
  };

 private:
  // Leaves and inner nodes, told apart by `leaf`; each node holds only the
  // array of its kind.
  struct Node {
    explicit Node(bool isLeaf) : leaf(isLeaf) {}
    bool leaf;
    std::uint32_t count = 0;  // records (leaf) or children (inner)
  };
  using NodePtr = std::shared_ptr<Node>;
  struct Leaf : Node {
    Leaf() : Node(true) {}
    std::array<value_type, kFanout> records{};
  };
  struct Inner : Node {
    Inner() : Node(false) {}
    std::array<NodePtr, kFanout> children{};
    // The number of records under the children up to each one, included.
    std::array<std::size_t, kFanout> ends{};

    std::size_t size() const { return this->count == 0 ? 0 : ends[this->count - 1]; }
    // The child holding the record at `index` (index < size()).
    std::size_t childAt(std::size_t index) const {
      return static_cast<std::size_t>(
          std::upper_bound(ends.begin(), ends.begin() + this->count, index) - ends.begin());
    }
    void recount(std::size_t from = 0) {
      std::size_t total = from == 0 ? 0 : ends[from - 1];
      for (std::size_t i = from; i < this->count; ++i) ends[i] = total += sizeOf(*children[i]);
    }
    void append(NodePtr child) {
      children[this->count] = std::move(child);
      ++this->count;
      recount(this->count - 1);
    }
    void removeChild(std::size_t child) {
      std::move(children.begin() + child + 1, children.begin() + this->count,
                children.begin() + child);
      children[--this->count].reset();
      recount(child);
    }
  };

  static const Leaf& asLeaf(const Node& node) { return static_cast<const Leaf&>(node); }
  static const Inner& asInner(const Node& node) { return static_cast<const Inner&>(node); }
  static std::size_t sizeOf(const Node& node) {
    return node.leaf ? node.count : asInner(node).size();
  }

  // The node in `slot`, copied first unless this list holds it alone.
  static Node* unique(NodePtr& slot) {
    if (slot.use_count() != 1) {
      slot = slot->leaf ? NodePtr(std::make_shared<Leaf>(asLeaf(*slot)))
                        : NodePtr(std::make_shared<Inner>(asInner(*slot)));
    }
    return slot.get();
  }
  static Leaf* uniqueLeaf(NodePtr& slot) { return static_cast<Leaf*>(unique(slot)); }
  static Inner* uniqueInner(NodePtr& slot) { return static_cast<Inner*>(unique(slot)); }

  template <typename It>
  void assignFrom(It first, It last) {
    std::vector<NodePtr> level;
    Leaf* leaf = nullptr;
    for (It at = first; at != last; ++at) {
      if (leaf == nullptr || leaf->count == kFanout) {
        auto made = std::make_shared<Leaf>();
        leaf = made.get();
        level.push_back(std::move(made));
      }
      leaf->records[leaf->count++] = *at;
      ++size_;
    }
    buildLevels(std::move(level));
  }

  // Makes the inner levels over full leaves (the last one excepted).
  void buildLevels(std::vector<NodePtr> level) {
    while (level.size() > 1) {
      std::vector<NodePtr> up;
      up.reserve((level.size() + kFanout - 1) / kFanout);
      Inner* inner = nullptr;
      for (NodePtr& node : level) {
        if (inner == nullptr || inner->count == kFanout) {
          auto made = std::make_shared<Inner>();
          inner = made.get();
          up.push_back(std::move(made));
        }
        inner->append(std::move(node));
      }
      level = std::move(up);
      ++height_;
    }
    root_ = level.empty() ? nullptr : std::move(level.front());
  }

  // The leaf holding `index`, made this list's own with its path; gives the
  // position of its first record.
  std::size_t ownChunkAt(std::size_t index, value_type*& records, std::size_t& count) {
    setIds(nullptr);
    NodePtr* slot = &root_;
    std::size_t start = 0;
    while (!(*slot)->leaf) {
      Inner* inner = uniqueInner(*slot);
      const std::size_t child = inner->childAt(index);
      if (child > 0) {
        index -= inner->ends[child - 1];
        start += inner->ends[child - 1];
      }
      slot = &inner->children[child];
    }
    Leaf* leaf = uniqueLeaf(*slot);
    records = leaf->records.data();
    count = leaf->count;
    return start;
  }

  Chunk chunkAt(std::size_t index) const {
    const Node* node = root_.get();
    if (dense_) {
      for (int level = height_; level > 0; --level) {
        node = asInner(*node).children[(index >> (kBits * level)) & (kFanout - 1)].get();
      }
      return Chunk{std::span<const value_type>(asLeaf(*node).records.data(), node->count),
                   index & ~(kFanout - 1)};
    }
    std::size_t start = 0;
    while (!node->leaf) {
      const Inner& inner = asInner(*node);
      const std::size_t child = inner.childAt(index);
      if (child > 0) {
        index -= inner.ends[child - 1];
        start += inner.ends[child - 1];
      }
      node = inner.children[child].get();
    }
    return Chunk{std::span<const value_type>(asLeaf(*node).records.data(), node->count), start};
  }

  template <typename Use>
  static void visitChunks(const Node& node, Use& use) {
    if (node.leaf) {
      use(std::span<const value_type>(asLeaf(node).records.data(), node.count));
      return;
    }
    const Inner& inner = asInner(node);
    for (std::size_t i = 0; i < inner.count; ++i) visitChunks(*inner.children[i], use);
  }

  static void insertInLeaf(Leaf& leaf, std::size_t index, value_type record) {
    std::move_backward(leaf.records.begin() + index, leaf.records.begin() + leaf.count,
                       leaf.records.begin() + leaf.count + 1);
    leaf.records[index] = std::move(record);
    ++leaf.count;
  }

  // Inserts under `slot`; gives the new right sibling when the node split.
  static NodePtr insertInto(NodePtr& slot, std::size_t index, value_type record) {
    if (slot->leaf) {
      Leaf* leaf = uniqueLeaf(slot);
      if (leaf->count < kFanout) {
        insertInLeaf(*leaf, index, std::move(record));
        return nullptr;
      }
      auto right = std::make_shared<Leaf>();
      if (index == kFanout) {  // appending: the left chunk stays full
        right->records[0] = std::move(record);
        right->count = 1;
        return right;
      }
      constexpr std::size_t half = kFanout / 2;
      std::move(leaf->records.begin() + half, leaf->records.end(), right->records.begin());
      right->count = kFanout - half;
      leaf->count = half;
      if (index <= half) {
        insertInLeaf(*leaf, index, std::move(record));
      } else {
        insertInLeaf(*right, index - half, std::move(record));
      }
      return right;
    }
    Inner* node = uniqueInner(slot);
    const std::size_t child = index >= node->size() ? node->count - 1 : node->childAt(index);
    const std::size_t offset = child > 0 ? node->ends[child - 1] : 0;
    NodePtr split = insertInto(node->children[child], index - offset, std::move(record));
    if (split == nullptr) {
      for (std::size_t i = child; i < node->count; ++i) ++node->ends[i];
      return nullptr;
    }
    if (node->count < kFanout) {
      std::move_backward(node->children.begin() + child + 1, node->children.begin() + node->count,
                         node->children.begin() + node->count + 1);
      node->children[child + 1] = std::move(split);
      ++node->count;
      node->recount(child);
      return nullptr;
    }
    auto right = std::make_shared<Inner>();
    if (child + 1 == kFanout) {  // appending at the end: the left node stays full
      right->append(std::move(split));
      node->recount(child);
      return right;
    }
    // The children in halves, the new one in its place.
    std::vector<NodePtr> all(std::make_move_iterator(node->children.begin()),
                             std::make_move_iterator(node->children.begin() + node->count));
    all.insert(all.begin() + static_cast<std::ptrdiff_t>(child) + 1, std::move(split));
    const std::size_t half = all.size() / 2;
    node->count = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      Inner& into = i < half ? *node : *right;
      into.children[into.count++] = std::move(all[i]);
    }
    for (std::size_t i = node->count; i < kFanout; ++i) node->children[i].reset();
    node->recount();
    right->recount();
    return right;
  }

  static void eraseFrom(NodePtr& slot, std::size_t index) {
    if (slot->leaf) {
      Leaf* leaf = uniqueLeaf(slot);
      std::move(leaf->records.begin() + index + 1, leaf->records.begin() + leaf->count,
                leaf->records.begin() + index);
      leaf->records[--leaf->count].reset();
      return;
    }
    Inner* node = uniqueInner(slot);
    const std::size_t child = node->childAt(index);
    const std::size_t offset = child > 0 ? node->ends[child - 1] : 0;
    eraseFrom(node->children[child], index - offset);
    const Node& after = *node->children[child];
    if (sizeOf(after) == 0) {
      node->removeChild(child);
    } else if (after.leaf && after.count < kFanout / 4) {
      mergeSmallLeaf(*node, child);
    } else {
      for (std::size_t i = child; i < node->count; ++i) --node->ends[i];
    }
  }

  // Joins a leaf grown small with a neighbour when both fit in one, so that
  // removals leave no long runs of near-empty chunks.
  static void mergeSmallLeaf(Inner& node, std::size_t child) {
    const auto width = [&](std::size_t i) { return node.children[i]->count; };
    std::size_t left = 0;
    if (child + 1 < node.count && node.children[child + 1]->leaf &&
        width(child) + width(child + 1) <= kFanout) {
      left = child;
    } else if (child > 0 && node.children[child - 1]->leaf &&
               width(child - 1) + width(child) <= kFanout) {
      left = child - 1;
    } else {
      node.recount(child);
      return;
    }
    Leaf* into = uniqueLeaf(node.children[left]);
    const Leaf& from = asLeaf(*node.children[left + 1]);
    for (std::size_t i = 0; i < from.count; ++i) into->records[into->count++] = from.records[i];
    node.removeChild(left + 1);
    node.recount(left);
  }

  template <typename Remove>
  static std::size_t removeFrom(NodePtr& slot, Remove& remove) {
    if (slot->leaf) {
      const Leaf& shared = asLeaf(*slot);
      std::size_t first = 0;
      while (first < shared.count && !remove(shared.records[first])) ++first;
      if (first == shared.count) return 0;
      Leaf* leaf = uniqueLeaf(slot);
      std::size_t kept = first;
      for (std::size_t i = first + 1; i < leaf->count; ++i) {
        if (!remove(leaf->records[i])) leaf->records[kept++] = std::move(leaf->records[i]);
      }
      const std::size_t removed = leaf->count - kept;
      for (std::size_t i = kept; i < leaf->count; ++i) leaf->records[i].reset();
      leaf->count = static_cast<std::uint32_t>(kept);
      return removed;
    }
    // A node this list holds alone changes in place; a shared one is copied
    // at the first child that loses a record.
    std::size_t removed = 0;
    Inner* node = slot.use_count() == 1 ? static_cast<Inner*>(slot.get()) : nullptr;
    const Inner& shared = asInner(*slot);
    for (std::size_t i = 0; i < shared.count; ++i) {
      std::size_t gone = 0;
      if (node != nullptr) {
        gone = removeFrom(node->children[i], remove);
      } else {
        NodePtr child = shared.children[i];
        gone = removeFrom(child, remove);
        if (gone > 0) {
          node = uniqueInner(slot);
          node->children[i] = std::move(child);
        }
      }
      removed += gone;
    }
    if (removed == 0) return 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < node->count; ++i) {
      if (sizeOf(*node->children[i]) > 0) node->children[kept++] = std::move(node->children[i]);
    }
    for (std::size_t i = kept; i < node->count; ++i) node->children[i].reset();
    node->count = static_cast<std::uint32_t>(kept);
    node->recount();
    return removed;
  }

  // An empty list holds no node; a root with one inner child gives way to it.
  void settleRoot() {
    if (size_ == 0) {
      root_.reset();
      height_ = 0;
      dense_ = true;
      return;
    }
    while (!root_->leaf && root_->count == 1) {
      NodePtr only = asInner(*root_).children[0];
      root_ = std::move(only);
      --height_;
    }
  }

  // The index of ids: a trie of kFanout-way nodes on the bits of the id's
  // hash, three levels deep, whose buckets hold one slot per id. A slot keeps
  // one record with the id (which also keeps the key alive) and how many of
  // the list's records have it. Nodes are shared between versions and copied
  // on change as the chunks are.
  struct IdSlot {
    value_type holder;
    std::uint32_t count = 0;
    bool holderListed = true;  // false once `holder` left the list
  };
  struct IdBucket {
    std::vector<IdSlot> slots;
  };
  struct IdNode {
    std::array<std::shared_ptr<void>, kFanout> children{};
  };
  static constexpr int kIdLevels = 3;

  // How a record gives its id and whether it counts, set by the first
  // look-up by id for every list of this kind: changes read ids through it,
  // so that a change compiles where the record type is only declared, and a
  // list that is never looked up by id never indexes.
  struct IdKey {
    std::string_view (*id)(const T&);
    bool (*listed)(const T&);
  };
  static inline std::atomic<const IdKey*> idKey_{nullptr};

  static std::size_t idHash(std::string_view id) { return std::hash<std::string_view>{}(id); }
  static std::size_t idDigit(std::size_t hash, int level) {
    return (hash >> (6 * level)) & (kFanout - 1);
  }

  static const IdSlot* findSlot(const IdNode& root, std::string_view id, const IdKey& key) {
    const std::size_t hash = idHash(id);
    const IdNode* node = &root;
    for (int level = 0; level + 1 < kIdLevels; ++level) {
      node = static_cast<const IdNode*>(node->children[idDigit(hash, level)].get());
      if (node == nullptr) return nullptr;
    }
    const auto* bucket =
        static_cast<const IdBucket*>(node->children[idDigit(hash, kIdLevels - 1)].get());
    if (bucket == nullptr) return nullptr;
    for (const IdSlot& slot : bucket->slots) {
      if (key.id(*slot.holder) == id) return &slot;
    }
    return nullptr;
  }

  template <typename Node>
  static Node& own(std::shared_ptr<void>& slot) {
    if (slot == nullptr) {
      slot = std::make_shared<Node>();
    } else if (slot.use_count() != 1) {
      slot = std::make_shared<Node>(*static_cast<const Node*>(slot.get()));
    }
    return *static_cast<Node*>(slot.get());
  }

  // Counts `record` in (by one) or out (by -1) of the index rooted at `root`.
  static void countInIndex(std::shared_ptr<void>& root, const value_type& record, int by,
                           const IdKey& key) {
    const std::string_view id = key.id(*record);
    const std::size_t hash = idHash(id);
    IdNode* node = &own<IdNode>(root);
    for (int level = 0; level + 1 < kIdLevels; ++level) {
      node = &own<IdNode>(node->children[idDigit(hash, level)]);
    }
    IdBucket& bucket = own<IdBucket>(node->children[idDigit(hash, kIdLevels - 1)]);
    auto slot = std::find_if(bucket.slots.begin(), bucket.slots.end(),
                             [&](const IdSlot& each) { return key.id(*each.holder) == id; });
    if (by > 0) {
      if (slot == bucket.slots.end()) {
        bucket.slots.push_back(IdSlot{record, 1, true});
      } else {
        if (!slot->holderListed) slot->holder = record;
        slot->holderListed = true;
        ++slot->count;
      }
      return;
    }
    if (slot == bucket.slots.end()) return;
    if (--slot->count == 0) {
      bucket.slots.erase(slot);
    } else if (slot->holder == record) {
      slot->holderListed = false;
    }
  }

  std::shared_ptr<IdNode> buildIndex(const IdKey& key) const {
    std::shared_ptr<void> root = std::make_shared<IdNode>();
    forEachChunk([&](std::span<const value_type> chunk) {
      for (const value_type& record : chunk) {
        if (key.listed(*record)) countInIndex(root, record, 1, key);
      }
    });
    return std::static_pointer_cast<IdNode>(root);
  }

  void reindex(const value_type& record) { changeIndex(record, 1); }
  void unindex(const value_type& record) { changeIndex(record, -1); }
  void changeIndex(const value_type& record, int by) {
    if (record == nullptr || !hasIds_.load(std::memory_order_relaxed)) return;
    // A list holds an index only after a look-up, which set the key first.
    const IdKey* key = idKey_.load(std::memory_order_acquire);
    if (key == nullptr || !key->listed(*record)) return;
    std::shared_ptr<IdNode> index = ids_.exchange(nullptr);
    if (index == nullptr) return;
    std::shared_ptr<void> root = std::move(index);
    countInIndex(root, record, by, *key);
    ids_.store(std::static_pointer_cast<IdNode>(root));
  }

  NodePtr root_;
  std::size_t size_ = 0;
  int height_ = 0;     // inner levels above the leaves
  bool dense_ = true;  // every node but the last of each level full
  // Made at the first look-up by id; a list read from several threads may
  // make it twice, which costs time only.
  mutable std::atomic<std::shared_ptr<IdNode>> ids_;
  // Whether ids_ may hold an index: reading this flag is cheap, reading ids_
  // takes a lock, and most lists are never looked up by id.
  mutable std::atomic<bool> hasIds_{false};

  static const IdKey& idKey() {
    static constexpr IdKey kKey{[](const T& record) { return std::string_view(record.id); },
                                [](const T& record) { return isListedRecord(record); }};
    idKey_.store(&kKey, std::memory_order_release);
    return kKey;
  }
  // The index of ids, made now when the list has none.
  std::shared_ptr<IdNode> idIndex() const {
    std::shared_ptr<IdNode> index = ids();
    if (index == nullptr) {
      index = buildIndex(idKey());
      setIds(index);
    }
    return index;
  }

  std::shared_ptr<IdNode> ids() const {
    return hasIds_.load(std::memory_order_acquire) ? ids_.load() : nullptr;
  }
  void setIds(std::shared_ptr<IdNode> index) const {
    const bool has = index != nullptr;
    if (!has && !hasIds_.load(std::memory_order_relaxed)) return;
    ids_.store(std::move(index));
    hasIds_.store(has, std::memory_order_release);
  }
};

// Removes the records for which `remove` holds, as std::erase_if does for a
// vector.
template <typename T, typename Remove>
std::size_t erase_if(RecordList<T>& list, Remove remove) {
  return list.removeIf(remove);
}

}  // namespace calepa
