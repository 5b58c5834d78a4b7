/*
 * Asks os_error_text for the system's words for fixed error codes, so expected reports match the
 * platform the tests run on. Windows has separate codes for a missing file and a missing folder;
 * elsewhere ENOENT stands for both.
 */
#include "tests/support/os_text.hpp"

#include "util/os_error.hpp"

#include <cerrno>
#include <system_error>
#ifdef _WIN32
#include <windows.h>
#endif

namespace kit::test {

#ifdef _WIN32
std::string file_not_found_text() { return os_error_text({ERROR_FILE_NOT_FOUND, std::system_category()}); }
std::string folder_not_found_text() { return os_error_text({ERROR_PATH_NOT_FOUND, std::system_category()}); }
std::string folder_read_text() { return os_error_text({ERROR_ACCESS_DENIED, std::system_category()}); }
#else
std::string file_not_found_text() { return os_error_text({ENOENT, std::system_category()}); }
std::string folder_not_found_text() { return file_not_found_text(); }
std::string folder_read_text() { return os_error_text({EISDIR, std::system_category()}); }
#endif

}  // namespace kit::test
