#include "lime/utils/LoadWork.h"

#include <exception>

namespace lime::utils {

LoadWork::Listener LoadWork::Listener::ofThisThread() {
  Listener listener;
  if (app::EventLoop* loop = app::EventLoop::current()) listener.mailbox_ = loop->mailbox();
  return listener;
}

bool LoadWork::Listener::canStillSettle() const { return !mailbox_ || mailbox_->isOpen(); }

std::string LoadWork::describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    // Something that is no error object carries no text of its own.
    return {};
  }
}

}  // namespace lime::utils
