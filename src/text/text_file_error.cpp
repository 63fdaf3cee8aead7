/*
 * Turns an errno value into the system's message through std::generic_category.
 */
#include "text/text_file_error.h"

#include <system_error>

namespace plenvo {

std::string SystemErrorText(int errorNumber) {
  return std::generic_category().message(errorNumber);
}

}  // namespace plenvo
