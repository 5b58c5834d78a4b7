#include "kvcut/kvcut_command.hpp"
#include "util/console.hpp"

// Arguments are ignored: the container always has the same name.
int main() { return kit::finish_console(kit::run_kvcut()); }
