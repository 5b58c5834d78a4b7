// Ctrl+C on the console of a program that is replacing a file: the copy
// beside the input goes with the run, and the input stays as it was.
#include "tests/support/handle_win32.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/windows/pseudo_console.hpp"
#include "util/utf16.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kit::test {
namespace {

const DWORD waiting = static_cast<DWORD>(std::chrono::milliseconds(patience).count());

// A standard output whose pipe is full already: the program stops at its first report until the pipe is read
// or closed.
struct FullPipe {
    Handle reader, writer;

    FullPipe() {
        const std::wstring name = L"\\\\.\\pipe\\kit-full-" + std::to_wstring(::GetCurrentProcessId());
        reader = Handle(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                           4096, 0, nullptr));
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        writer = Handle(::CreateFileW(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0,
                                      &inherited, OPEN_EXISTING, 0, nullptr));
        // Without waiting, a write that does not fit puts nothing.
        DWORD mode = PIPE_NOWAIT;
        if (!reader || !writer || !::SetNamedPipeHandleState(writer.get(), &mode, nullptr, nullptr)) return;
        DWORD put = 0;
        while (::WriteFile(writer.get(), "x", 1, &put, nullptr) && put == 1) ++filled;
        mode = PIPE_WAIT;
        if (!::SetNamedPipeHandleState(writer.get(), &mode, nullptr, nullptr)) filled = 0;
    }

    int filled = 0;
};

bool shows_a_copy(const TempDir& dir) {
    for (const auto& [name, bytes] : dir.tree()) {
        if (name.starts_with(".kit-")) return true;
    }
    return false;
}

TEST(ConsoleControl, CtrlCRemovesTheCopyBesideTheInput) {
    const std::string text(1000, 'q');
    TempDir dir;
    dir.put("a", text);
    FullPipe out;
    ASSERT_GT(out.filled, 0) << "cannot fill a pipe";
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                             nullptr));
    ASSERT_TRUE(nul);
    PseudoConsole console;

    // mlenc writes its result beside the input, then stops at its report, before the move.
    PROCESS_INFORMATION started = console.start(L"\"" + to_utf16(program_path("mlenc")) + L"\" \"" +
                                                    (dir.path() / "a").wstring() + L"\"",
                                                nul.get(), out.writer.get());
    Handle program(started.hProcess), main_thread(started.hThread);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!shows_a_copy(dir)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no copy beside the input";
        ::Sleep(10);
    }

    const std::wstring press = L"\"" + to_utf16(program_path("send_ctrl_c")) + L"\"";
    PROCESS_INFORMATION pressed = console.start(press, nul.get(), nul.get());
    Handle presser(pressed.hProcess), presser_thread(pressed.hThread);
    ASSERT_EQ(::WaitForSingleObject(presser.get(), waiting), WAIT_OBJECT_0);
    DWORD status = 1;
    EXPECT_TRUE(::GetExitCodeProcess(presser.get(), &status));
    EXPECT_EQ(status, 0u) << "Ctrl+C not sent";

    // The main thread ends only as the run ends, once the handlers are done; the end itself still flushes the
    // report, which a closed pipe lets go.
    const bool ended = ::WaitForSingleObject(main_thread.get(), waiting) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "Ctrl+C did not end the run";
    if (!ended) ::TerminateProcess(program.get(), 1000);
    out.reader.reset();
    // Its status is the system's (Windows gives STATUS_CONTROL_C_EXIT, Wine 0), so only the files are checked.
    ASSERT_EQ(::WaitForSingleObject(program.get(), waiting), WAIT_OBJECT_0);
    EXPECT_EQ(dir.tree(), (FileTree{{"a", text}}));
}

}  // namespace
}  // namespace kit::test
