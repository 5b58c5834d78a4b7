/*
 * Starts a program in a forked child and gathers what it prints and how it ends. The parent makes
 * two pipes and forks; the child sets up its descriptors, directory, environment and limits and
 * then becomes the program, while the parent reads both pipes to their ends and only then waits.
 * The child cannot throw to its caller, so a failed set-up step comes back as exit status 126, and
 * a failed exec as 127.
 */
#include "tests/support/run_program.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kit::test {
namespace {

// Words are split at white space alone, without quoting: "valgrind -q" gives two words, and an
// unset or blank variable gives none.
std::vector<std::string> command_prefix() {
    std::vector<std::string> words;
    if (const char* prefix = std::getenv("KIT_TEST_PREFIX")) {
        std::istringstream stream(prefix);
        for (std::string word; stream >> word;) words.push_back(word);
    }
    return words;
}

// What a standard descriptor of the child is given: a descriptor to take its place, or none, to leave it closed.
constexpr int left_closed = -1;

// A descriptor that is already closed (EBADF) counts as closed. A copy made by dup2 lacks
// O_CLOEXEC, so it outlives the exec that closes the original.
bool give(int descriptor, int from) {
    if (from == left_closed) return ::close(descriptor) == 0 || errno == EBADF;
    return ::dup2(from, descriptor) == descriptor;
}

[[noreturn]] void exec_child(const std::vector<std::string>& argv, const std::filesystem::path& directory,
                             const RunOptions& options, int out, int err) {
    int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (options.stdout_fault == StdoutFault::full_device) out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (in < 0 || out < 0) ::_exit(126);
    if (options.stdout_fault == StdoutFault::broken_pipe) {
        int unread[2];
        if (::pipe2(unread, O_CLOEXEC) != 0) ::_exit(126);
        ::close(unread[0]);
        out = unread[1];
        // An ignored signal would stay ignored across the exec, and the program would see EPIPE
        // even where a shell's child is killed.
        std::signal(SIGPIPE, SIG_DFL);
    }
    if (options.stdout_fault == StdoutFault::closed) out = left_closed;
    if (options.input_and_error_closed) in = err = left_closed;
    if (!give(0, in) || !give(1, out) || !give(2, err)) ::_exit(126);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    for (const std::string& setting : options.environment) {
        if (::putenv(const_cast<char*>(setting.c_str())) != 0) ::_exit(126);
    }
    if (options.file_size_limit) {
        // By default SIGXFSZ kills the writer; ignored, which the exec preserves, it lets the
        // write fail with EFBIG.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{*options.file_size_limit, *options.file_size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    std::vector<char*> pointers;
    for (const std::string& word : argv) pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    ::execvp(pointers[0], pointers.data());
    ::_exit(127);
}

// Reads both pipes to their ends at once, so that neither fills and stalls the child.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&out, &err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A hang-up without data also sets revents, and the read then returns 0, which closes
            // this end.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the other pipe can still be waited for
                // alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

std::string unsupported(const RunOptions&) { return ""; }

std::string program_path(std::string_view name) {
    return std::string(KIT_PROGRAM_DIR) + "/" + std::string(name) + KIT_PROGRAM_SUFFIX;
}

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& directory, const RunOptions& options) {
    std::vector<std::string> argv = command_prefix();
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());

    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    // exec_child never returns, so what follows is the parent's. It must close its own write ends,
    // or drain would never see an end of file.
    if (child == 0) exec_child(argv, directory, options, out[1], err[1]);
    ::close(out[1]);
    ::close(err[1]);

    RunResult result;
    // Waiting first could hang: a child with a full pipe blocks in its write and never exits.
    drain(out[0], err[0], result.out, result.err);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    // Exit code 255 becomes -1 and 200 becomes -56; death by SIGKILL (9) gives -1009.
    result.status = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : -1000 - WTERMSIG(status);
    return result;
}

}  // namespace kit::test
