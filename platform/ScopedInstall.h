// A stand-in for a process-wide service (a test double, or a wrapper round the
// real one) that installs itself for as long as it lives, then puts back
// whatever was installed before.
#pragma once

#include <utility>

namespace platform {

template <class Double, class Interface, Interface* (*Install)(Interface*)>
class ScopedInstall : public Double {
 public:
  template <class... Args>
  explicit ScopedInstall(Args&&... args)
      : Double(std::forward<Args>(args)...), previous_(Install(this)) {}
  ~ScopedInstall() override { Install(previous_); }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;

 private:
  Interface* previous_;
};

}  // namespace platform
