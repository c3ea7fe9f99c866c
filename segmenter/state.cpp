#include "segmenter/state.h"

#include <cstring>
#include <type_traits>

namespace tavrin {

namespace {

// Active size of the seen set at the start of every command; it doubles while the command records
// more than half as many strings.
constexpr std::size_t kInitialSeenSlots = 256;
constexpr unsigned kInitialSeenShift = 64 - 8;  // a slot is a hash's top 8 bits

inline uint64_t mix(uint64_t h) {
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ULL;
  h ^= h >> 32;
  return h;
}

// Most recorded strings are words of two to four characters. A string of at most 8 code units is
// read as two words of up to 64 bits, loaded from its two ends (overlapping when it is shorter than
// twice a word), so that with its length they tell it apart from every other: hashing and comparing
// it take two loads each and no loop or call.
struct ShortUnits {
  uint64_t head = 0, tail = 0;
};
constexpr std::size_t kMaxShortUnits = 8;

template <class T>
inline uint64_t load(const char16_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// n <= kMaxShortUnits.
inline ShortUnits shortUnits(const char16_t* p, std::size_t n) {
  if (n >= 4) return {load<uint64_t>(p), load<uint64_t>(p + n - 4)};
  if (n >= 2) return {load<uint32_t>(p), load<uint32_t>(p + n - 2)};
  if (n == 1) return {load<uint16_t>(p), 0};
  return {};
}

// The seen set takes a hash's top bits, where a product depends on every bit of its factors: one
// round of multiplying is enough, and it is short, since the slot's address waits for it.
inline uint64_t hashShort(ShortUnits u, std::size_t n) {
  return (u.head ^ (uint64_t{n} << 56)) * 0xbf58476d1ce4e5b9ULL + u.tail * 0x94d049bb133111ebULL;
}

// Longer strings, four code units at a time.
uint64_t hashLong(std::u16string_view s) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
  const char16_t* p = s.data();
  std::size_t left = s.size();
  while (left >= 4) {
    h = (h ^ load<uint64_t>(p)) * 0xbf58476d1ce4e5b9ULL;
    h = (h << 23) | (h >> 41);
    p += 4;
    left -= 4;
  }
  uint64_t w = 0;
  for (std::size_t k = 0; k < left; ++k) w |= uint64_t{p[k]} << (16 * k);
  h = (h ^ w) * 0x94d049bb133111ebULL;
  return mix(h);
}

// A fast hash of the code units. Only the seen set uses it; it never leaves the process, so it
// need not match anything stored.
inline uint64_t hashUnits(std::u16string_view s) {
  if (s.size() <= kMaxShortUnits) return hashShort(shortUnits(s.data(), s.size()), s.size());
  return hashLong(s);
}

}  // namespace

SegmentState::SegmentState() : seen_(kInitialSeenSlots, SeenSlot{}) {
  seenMask_ = kInitialSeenSlots - 1;
  seenShift_ = kInitialSeenShift;
}

SegmentState::~SegmentState() = default;

void SegmentState::reset() {
  recorded_.clear();
  phaseStart_ = runsStart_ = runsEnd_ = 0;
  queue_.clear();
  seenMask_ = kInitialSeenSlots - 1;
  seenShift_ = kInitialSeenShift;
  newGeneration();
}

void SegmentState::resetAndShrink(std::size_t keepStrings) {
  reset();
  const auto shrink = [keepStrings](auto& list) {
    if (list.capacity() > keepStrings) std::remove_reference_t<decltype(list)>().swap(list);
  };
  shrink(recorded_);
  shrink(queue_);
  shrink(longWords_);
  if (seen_.size() > 2 * keepStrings && seen_.size() > kInitialSeenSlots) {
    std::vector<SeenSlot>(kInitialSeenSlots, SeenSlot{}).swap(seen_);
    generation_ = 0;
    newGeneration();
  }
}

void SegmentState::newGeneration() {
  if (++generation_ == 0) {
    // After 2^32 generations the stamps would repeat: clear them once and start again.
    for (SeenSlot& slot : seen_) slot = SeenSlot{};
    generation_ = 1;
  }
}

[[gnu::always_inline]] inline bool SegmentState::isSeen(std::u16string_view s, uint64_t hash,
                                                        std::size_t& slot) const {
  const std::size_t n = s.size();
  const uint64_t sizeStamp = SeenSlot::pack(n, generation_);
  if (n <= kMaxShortUnits) {
    const ShortUnits u = shortUnits(s.data(), n);
    for (slot = hash >> seenShift_;; slot = (slot + 1) & seenMask_) {
      const SeenSlot& e = seen_[slot];
      if (e.stamp() != generation_) return false;
      if (e.sizeStamp == sizeStamp) {
        const ShortUnits v = shortUnits(e.data, n);
        if (v.head == u.head && v.tail == u.tail) return true;
      }
    }
  }
  for (slot = hash >> seenShift_;; slot = (slot + 1) & seenMask_) {
    const SeenSlot& e = seen_[slot];
    if (e.stamp() != generation_) return false;
    if (e.sizeStamp == sizeStamp && std::memcmp(e.data, s.data(), n * sizeof(char16_t)) == 0) {
      return true;
    }
  }
}

bool SegmentState::recordResult(std::u16string_view s) {
  const uint64_t hash = hashUnits(s);
  std::size_t slot;
  if (isSeen(s, hash, slot)) return false;
  seen_[slot] = SeenSlot{s.data(), SeenSlot::pack(s.size(), generation_)};
  recorded_.push_back(s);
  if (recorded_.size() * 2 > seenMask_ + 1) growSeen();
  return true;
}

// Doubles the active part of the seen set and enters every string of this command again.
void SegmentState::growSeen() {
  const std::size_t size = (seenMask_ + 1) * 2;
  if (seen_.size() < size) seen_.resize(size, SeenSlot{});
  seenMask_ = size - 1;
  --seenShift_;
  newGeneration();
  for (std::u16string_view s : recorded_) {
    std::size_t slot;
    isSeen(s, hashUnits(s), slot);
    seen_[slot] = SeenSlot{s.data(), SeenSlot::pack(s.size(), generation_)};
  }
}

void SegmentState::queueRun(std::u16string_view s) {
  queue_.push_back(s);
}

void SegmentState::switchPhase() {
  runsStart_ = phaseStart_;
  runsEnd_ = recorded_.size();
  phaseStart_ = recorded_.size();
}

}  // namespace tavrin
