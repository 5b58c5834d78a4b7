#include "util/removed_on_signal.hpp"

namespace kit {

// Ctrl+C ends a Windows console program without a signal handler of the kit's: a copy beside an input that it
// leaves keeps a name apart from the user's files, and "@@TMP@@.DAT" is taken over by the next run.
RemovedOnSignal::RemovedOnSignal(const std::string&, const FileIdentity&) : slot_(-1) {}

void RemovedOnSignal::release() {}

}  // namespace kit
