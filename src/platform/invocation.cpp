/*
 * Gives all copies of a Responder one shared record: the first resolve or reject takes the sink
 * under the mutex and sets answered, and every later call finds the flag and returns.
 */
#include "platform/invocation.hpp"

#include <mutex>
#include <utility>

namespace dorvale::platform {

struct Responder::Shared {
  std::mutex mutex;
  Sink sink;
  bool answered = false;
};

Responder::Responder(Sink sink) : shared_(std::make_shared<Shared>()) {
  shared_->sink = std::move(sink);
}

void Responder::resolve(Json value) const {
  if (!shared_) return;
  Sink sink;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->answered) return;
    shared_->answered = true;
    sink = std::move(shared_->sink);
  }
  // The sink is called outside the lock, so a sink that calls answered() on this responder does
  // not block on the mutex still held.
  if (sink) sink(true, std::move(value));
}

void Responder::reject(std::string error) const {
  if (!shared_) return;
  Sink sink;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->answered) return;
    shared_->answered = true;
    sink = std::move(shared_->sink);
  }
  if (sink) sink(false, Json(std::move(error)));
}

bool Responder::answered() const {
  if (!shared_) return false;
  std::lock_guard lock(shared_->mutex);
  return shared_->answered;
}

}  // namespace dorvale::platform
