#include "segmenter/state.h"

#include <cstring>

namespace tavrin {

namespace {

// Active size of the seen set at the start of every command; it doubles while the command records
// more than half as many strings.
constexpr std::size_t kInitialSeenSlots = 256;

inline uint64_t mix(uint64_t h) {
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ULL;
  h ^= h >> 32;
  return h;
}

// A fast hash of the code units, four at a time. Only the seen set uses it; it never leaves the
// process, so it need not match anything stored.
uint64_t hashUnits(std::u16string_view s) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
  const char16_t* p = s.data();
  std::size_t left = s.size();
  while (left >= 4) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xbf58476d1ce4e5b9ULL;
    h = (h << 23) | (h >> 41);
    p += 4;
    left -= 4;
  }
  uint64_t w = 0;
  for (std::size_t k = 0; k < left; ++k) w |= uint64_t{p[k]} << (16 * k);
  h = (h ^ w) * 0x94d049bb133111ebULL;
  return mix(h);
}

}  // namespace

SegmentState::SegmentState() : seen_(kInitialSeenSlots, SeenSlot{nullptr, 0, 0}) {
  seenMask_ = kInitialSeenSlots - 1;
}

SegmentState::~SegmentState() = default;

void SegmentState::reset() {
  recorded_.clear();
  phaseStart_ = runsStart_ = runsEnd_ = 0;
  queue_.clear();
  seenMask_ = kInitialSeenSlots - 1;
  newGeneration();
}

void SegmentState::newGeneration() {
  if (++generation_ == 0) {
    // After 2^32 generations the stamps would repeat: clear them once and start again.
    for (SeenSlot& slot : seen_) slot.stamp = 0;
    generation_ = 1;
  }
}

bool SegmentState::isSeen(std::u16string_view s, uint64_t hash, std::size_t& slot) const {
  for (slot = hash & seenMask_;; slot = (slot + 1) & seenMask_) {
    const SeenSlot& e = seen_[slot];
    if (e.stamp != generation_) return false;
    if (e.size == s.size() && std::memcmp(e.data, s.data(), s.size() * sizeof(char16_t)) == 0) {
      return true;
    }
  }
}

bool SegmentState::recordResult(std::u16string_view s) {
  const uint64_t hash = hashUnits(s);
  std::size_t slot;
  if (isSeen(s, hash, slot)) return false;
  seen_[slot] = SeenSlot{s.data(), static_cast<uint32_t>(s.size()), generation_};
  recorded_.push_back(s);
  if (recorded_.size() * 2 > seenMask_ + 1) growSeen();
  return true;
}

// Doubles the active part of the seen set and enters every string of this command again.
void SegmentState::growSeen() {
  const std::size_t size = (seenMask_ + 1) * 2;
  if (seen_.size() < size) seen_.resize(size, SeenSlot{nullptr, 0, 0});
  seenMask_ = size - 1;
  newGeneration();
  for (std::u16string_view s : recorded_) {
    std::size_t slot;
    isSeen(s, hashUnits(s), slot);
    seen_[slot] = SeenSlot{s.data(), static_cast<uint32_t>(s.size()), generation_};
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
