#include "Component.h"

#include <algorithm>
#include <cstring>

namespace platform {

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  const std::size_t n = std::min(count, bytes_.size() - std::min(position_, bytes_.size()));
  if (n != 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  if (count != 0) std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) {
    designing_ = owner_->Designing();
    owner_->Insert(this);
  }
}

TComponent::~TComponent() {
  // Owned components go first, the last created first; each one takes itself
  // out of this list as it goes.
  while (!owned_.empty()) delete owned_.back();
  if (owner_ != nullptr) owner_->Remove(this);
}

void TComponent::DefineProperties(TFiler&) {}

void TComponent::Remove(TComponent* child) {
  owned_.erase(std::remove(owned_.begin(), owned_.end(), child), owned_.end());
}

}  // namespace platform
