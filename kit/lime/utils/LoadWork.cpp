#include "lime/utils/LoadWork.h"

#include <exception>

namespace lime::utils {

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
