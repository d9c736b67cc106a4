/*
 * Parks the calling thread for good, sleeping again after each handled signal.
 */
#include "bindings/thread_end.h"

#include <unistd.h>

namespace bindings {

void stay_until_exit() noexcept {
  for (;;) pause();
}

}  // namespace bindings
