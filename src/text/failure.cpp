/*
 * Turns an errno value into the message text of the standard generic error category.
 */
#include "text/failure.h"

#include <system_error>

namespace plenvo {

std::string ErrnoText(int errorNumber) { return std::generic_category().message(errorNumber); }

}  // namespace plenvo
