#pragma once

namespace kit {

// The statuses the kit's newer programs share; each program's historical ones stay with its command.

// The status of a run in which something failed.
inline constexpr int failed_status = 1;

// The usage error status of the programs that take options.
inline constexpr int usage_status = 2;

}  // namespace kit
