/*
 * Reads little-endian fields from the loaded bytes, with zeros past their end, and builds the
 * directory index on them. Build makes one pass over the directory table for levels and file
 * counts, gives each record a parent with a stack, and packs all child lists into one array
 * addressed by listStart_. Lookups go from FindBelow to FirstNamed, which sorts a list's names on
 * its first lookup and keeps the last position found. Build must run before any lookup, and it
 * empties the name caches.
 */
#include "library/catalogue/CatalogueIndex.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace catalogue;

// Both bytes are taken at once when they lie inside; otherwise a missing byte counts as zero, so
// with 10 bytes loaded, offset 9 gives byte 9 alone.
std::uint16_t CatalogueView::U16(std::uint64_t offset) const {
  if (offset + 2 <= bytes_.size()) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
  }
  std::uint16_t value = 0;
  for (std::uint64_t i = 0; i < 2; ++i) {
    if (offset + i < bytes_.size()) {
      value = static_cast<std::uint16_t>(value | (static_cast<unsigned char>(bytes_[offset + i]) << (8 * i)));
    }
  }
  return value;
}

std::uint32_t CatalogueView::U32(std::uint64_t offset) const {
  std::uint32_t value = 0;
  for (std::uint64_t i = 0; i < 4; ++i) {
    if (offset + i < bytes_.size()) {
      value |= std::uint32_t{static_cast<unsigned char>(bytes_[offset + i])} << (8 * i);
    }
  }
  return value;
}

const unsigned char* CatalogueView::Entry(std::uint64_t offset, unsigned char (&spare)[32]) const {
  if (offset + kEntrySize <= bytes_.size()) return reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
  std::memset(spare, 0, sizeof spare);
  // With 20 bytes left, those 20 are copied and the other 12 stay zero; an offset at or past the
  // end leaves all 32 zero.
  if (offset < bytes_.size()) std::memcpy(spare, bytes_.data() + offset, bytes_.size() - offset);
  return spare;
}

std::string CatalogueView::Bytes(std::uint64_t offset, std::size_t length) const {
  std::string text(length, '\0');
  if (offset < bytes_.size()) {
    const std::uint64_t available = std::min<std::uint64_t>(length, bytes_.size() - offset);
    std::memcpy(text.data(), bytes_.data() + offset, available);
  }
  return text;
}

namespace {

std::size_t Trimmed(const unsigned char* field, std::size_t size) {
  while (size > 0 && field[size - 1] <= 32) --size;
  return size;
}

}  // namespace

// The name bytes "DOCS    TXT" give "DOCS.TXT" of length 8; at most 8 + 1 + 3 = 12 characters,
// exactly what text holds.
NavigationName NavigationNameOf(const unsigned char* nameField) {
  NavigationName name;
  const std::size_t base = Trimmed(nameField, 8);
  std::memcpy(name.text, nameField, base);
  std::size_t length = base;
  const std::size_t ext = Trimmed(nameField + 8, 3);
  if (ext > 0) {
    name.text[length++] = '.';
    std::memcpy(name.text + length, nameField + 8, ext);
    length += ext;
  }
  name.length = static_cast<std::uint8_t>(length);
  return name;
}

void CatalogueIndex::Build(std::string_view catalogue, std::uint32_t dirTableOffset, std::uint16_t dirCount) {
  view_ = CatalogueView(catalogue);
  dirTableOffset_ = dirTableOffset;
  dirCount_ = dirCount;
  const std::size_t n = dirCount;

  std::vector<std::uint16_t> levels(n);
  fileCounts_.assign(n, 0);
  filesBefore_.assign(n, 0);
  std::uint32_t running = 0;
  totalFiles_ = 0;
  // filesBefore_ is the running sum before each record, kept in 32 bits: counts 3, 0, 2 give 0, 3,
  // 3.
  for (std::size_t d = 0; d < n; ++d) {
    const std::uint64_t record = std::uint64_t{dirTableOffset} + kDirRecordSize * d;
    levels[d] = view_.U16(record + kDirLevel);
    fileCounts_[d] = view_.U16(record + kDirFileCount);
    filesBefore_[d] = running;
    running += fileCounts_[d];
    totalFiles_ += fileCounts_[d];
  }

  // A record is listed under the nearest earlier record of a lower level,
  // when that one is exactly one level up: everything between lies deeper.
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // When record 0 is not at level 0, the root gets list n of its own: the level-1 records before
  // the next level-0 record. Levels 1, 1, 2, 0, 1 put only record 1 there.
  const bool rootWalkOwn = n > 0 && levels[0] != 0;
  rootWalkList_ = rootWalkOwn ? n : 0;
  const std::size_t lists = n + (rootWalkOwn ? 1 : 0);
  std::vector<std::uint32_t> parent(n, kNone);
  std::vector<std::uint32_t> rootWalk;  // the walk's root children when record 0 is not at level 0
  std::vector<std::uint16_t> stack;
  stack.reserve(64);
  if (n > 0) stack.push_back(0);
  bool rootWalkOpen = true;
  // The stack holds the records still open, and each new record closes those at its level or
  // deeper. Levels 0, 1, 2, 1 make 0 the parent of 1 and 3, and 1 the parent of 2; a record more
  // than one level below the top gets none.
  for (std::size_t j = 1; j < n; ++j) {
    while (!stack.empty() && levels[stack.back()] >= levels[j]) stack.pop_back();
    if (!stack.empty() && levels[stack.back()] + 1 == levels[j]) parent[j] = stack.back();
    stack.push_back(static_cast<std::uint16_t>(j));
    if (rootWalkOwn && rootWalkOpen) {
      if (levels[j] == 0) {
        rootWalkOpen = false;
      } else if (levels[j] == 1) {
        rootWalk.push_back(static_cast<std::uint32_t>(j));
      }
    }
  }

  // This is a counting sort: each list's size goes one slot ahead, then the prefix sum turns sizes
  // into starts. Sizes 2, 0, 1 give starts 0, 2, 2, 3.
  listStart_.assign(lists + 1, 0);
  for (std::size_t j = 1; j < n; ++j) {
    if (parent[j] != kNone) ++listStart_[parent[j] + 1];
  }
  if (rootWalkOwn) listStart_[n + 1] = static_cast<std::uint32_t>(rootWalk.size());
  for (std::size_t l = 0; l < lists; ++l) listStart_[l + 1] += listStart_[l];
  children_.assign(listStart_[lists], 0);
  std::vector<std::uint32_t> fill(listStart_.begin(), listStart_.end() - 1);
  for (std::size_t j = 1; j < n; ++j) {
    if (parent[j] != kNone) children_[fill[parent[j]]++] = static_cast<std::uint16_t>(j);
  }
  for (std::uint32_t j : rootWalk) children_[fill[n]++] = static_cast<std::uint16_t>(j);
  // The walk's root list is list 0 or the list of its own; either lies below 0.
  parents_.assign(n, 0);
  // A record without a parent keeps 0, so Parent leads it back to the root.
  for (std::size_t j = 1; j < n; ++j) {
    if (parent[j] != kNone) parents_[j] = static_cast<std::uint16_t>(parent[j]);
  }

  // Emptied caches and kUnsorted marks make each list sort afresh on its first lookup after a
  // rebuild.
  byName_.clear();
  names_.clear();
  lastFound_.assign(lists, kUnsorted);
}

void CatalogueIndex::SortList(std::size_t list) const {
  const std::size_t at = listStart_[list];
  const std::size_t size = listStart_[list + 1] - at;
  // Made for the lists that are looked into only: a whole tape's names are
  // not needed to enter a few of its folders.
  if (names_.empty()) {
    names_.resize(children_.size());
    byName_.resize(children_.size());
  }
  ListedName* names = names_.data() + at;
  std::uint16_t* order = byName_.data() + at;
  for (std::size_t p = 0; p < size; ++p) {
    unsigned char spare[32];
    const std::uint64_t record = std::uint64_t{dirTableOffset_} + kDirRecordSize * children_[at + p] + kDirEntry;
    // Names are read through Entry, so a record cut off by the end of the bytes gives a name of
    // zeros, which trimming drops.
    names[p].name = NavigationNameOf(view_.Entry(record, spare));
    order[p] = static_cast<std::uint16_t>(p);
  }
  // Same names stay in table order: the walk takes the first of them.
  std::sort(order, order + size, [names](std::uint16_t a, std::uint16_t b) {
    const int byName = names[a].name.View().compare(names[b].name.View());
    return byName != 0 ? byName < 0 : a < b;
  });
  for (std::size_t i = 0; i < size; ++i) {
    // Ties sort by position, so the earliest holder of a name leads its run. Positions 0 "A", 1
    // "B", 2 "A" sort as 0, 2, 1, which marks 0 and 1 as first.
    names[order[i]].firstOfName = i == 0 || names[order[i]].name.View() != names[order[i - 1]].name.View();
  }
  // kNoneFound + 1 is 0xFFFF, above any list size, so the next lookup skips the fast path.
  lastFound_[list] = kNoneFound;
}

int CatalogueIndex::FirstNamed(std::size_t list, std::string_view name) const {
  std::uint16_t& last = lastFound_[list];
  if (last == kUnsorted) SortList(list);
  const std::size_t at = listStart_[list];
  const std::size_t size = listStart_[list + 1] - at;
  const ListedName* names = names_.data() + at;
  const auto isFirstNamed = [name](const ListedName& listed) {
    return listed.firstOfName && listed.name.View() == name;
  };
  // The host's search enters the subdirectories in listing order: the one
  // after the last found first, then that one again. Both marks lie past
  // every position, so they fail these tests.
  const std::size_t next = std::size_t{last} + 1;
  // After position 2 was found, a lookup naming position 3 returns it with no search and moves the
  // mark to 3.
  if (next < size && isFirstNamed(names[next])) {
    last = static_cast<std::uint16_t>(next);
    return children_[at + next];
  }
  if (last < size && isFirstNamed(names[last])) return children_[at + last];

  const std::uint16_t* begin = byName_.data() + at;
  const std::uint16_t* end = begin + size;
  // Equal names sort by position, so lower_bound meets the first of them. A miss returns -1 and
  // leaves the mark where it was.
  const std::uint16_t* found = std::lower_bound(
      begin, end, name, [names](std::uint16_t p, std::string_view wanted) { return names[p].name.View() < wanted; });
  if (found == end || names[*found].name.View() != name) return -1;
  last = *found;
  return children_[at + *found];
}

int CatalogueIndex::FindBelow(std::uint16_t d, std::string_view name) const {
  // With one record or none, nothing lies below the root. The root looks in list 0, or in list n
  // when Build made one.
  if (dirCount_ <= 1 || d >= dirCount_) return -1;
  return FirstNamed(d == 0 ? rootWalkList_ : d, name);
}

int CatalogueIndex::Find(std::string_view path) const {
  // The component is the text before the next '\', and the path moves past it. "DOCS\LETTERS"
  // yields "DOCS", then "LETTERS", then an empty component.
  const auto next = [&path]() {
    const std::size_t cut = path.find('\\');
    std::string_view component = path.substr(0, cut);
    path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
    return component;
  };
  std::string_view component = next();
  int found = 0;
  for (;;) {
    found = FindBelow(static_cast<std::uint16_t>(found), component);
    if (found < 0) return -1;
    component = next();
    // An empty component returns the record reached so far. It comes from the path's end, or from
    // a doubled or trailing '\'.
    if (component.empty()) return found;
  }
}
