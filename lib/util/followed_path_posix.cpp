/*
 * Resolves a name to the file at the end of its links, leaving a name that is no link exactly as
 * given. A link whose target is missing is an error, since realpath needs the file to exist.
 */
#include "util/followed_path.hpp"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace kit {
namespace {

struct Freer {
    void operator()(char* memory) const { std::free(memory); }
};

std::error_code last_error() { return {errno, std::system_category()}; }

}  // namespace

std::error_code followed_path(const std::string& name, std::string& path) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) != 0) return last_error();
    if (!S_ISLNK(info.st_mode)) {
        path = name;
        return {};
    }
    // Given null, realpath allocates the result with malloc, so Freer must release it with free.
    const std::unique_ptr<char, Freer> resolved(::realpath(name.c_str(), nullptr));
    if (!resolved) return last_error();
    path = resolved.get();
    return {};
}

}  // namespace kit
