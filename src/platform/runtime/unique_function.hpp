/*
 * Type-erases any move-only callable behind a virtual `Concept` interface. Each callable is stored
 * by value in a heap-allocated `Model`, which the `unique_ptr` owns.
 */
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace dorvale::platform::runtime {

/// A move-only `void()` callable, so that tasks can own move-only values (senders, replies).
class UniqueFunction {
 public:
  UniqueFunction() = default;
  // Without this constraint, the template would also match `UniqueFunction` arguments and take
  // precedence over the move constructor.
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, UniqueFunction>>>
  UniqueFunction(F&& f)  // NOLINT(google-explicit-constructor)
      : callable_(std::make_unique<Model<std::decay_t<F>>>(std::forward<F>(f))) {}

  UniqueFunction(UniqueFunction&&) noexcept = default;
  UniqueFunction& operator=(UniqueFunction&&) noexcept = default;

  explicit operator bool() const { return callable_ != nullptr; }
  // Precondition: the object is not empty. Test it with `operator bool` first, since calling a
  // default-constructed or moved-from object dereferences a null pointer.
  void operator()() { callable_->call(); }

 private:
  struct Concept {
    virtual ~Concept() = default;
    virtual void call() = 0;
  };
  template <class F>
  struct Model final : Concept {
    explicit Model(F f) : fn(std::move(f)) {}
    void call() override { fn(); }
    F fn;
  };
  std::unique_ptr<Concept> callable_;
};

}  // namespace dorvale::platform::runtime
