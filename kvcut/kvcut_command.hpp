#pragma once

namespace kit {

// Cuts "ALL_ZMD.DAT" in the current directory into BGM00.ZMD, BGM01.ZMD, ..., listing every piece as it goes.
// A failure ends the run with its "catch" line. The exit status is always 0.
[[nodiscard]] int run_kvcut();

}  // namespace kit
