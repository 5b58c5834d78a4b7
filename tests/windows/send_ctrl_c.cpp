// Presses Ctrl+C on the console it runs in, as a user would: every program on
// that console gets the event, this one excepted.
#include <windows.h>

int main() {
    if (!::SetConsoleCtrlHandler(nullptr, TRUE)) return 2;
    return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ? 0 : 1;
}
