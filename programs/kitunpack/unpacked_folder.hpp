#pragma once

#include "util/file.hpp"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kit {

// A folder that is made under a hidden name beside its target, filled, and given the target's name only once
// complete, in one step that replaces nothing: a failure removes what it holds, and a kill leaves at most the
// hidden `.kit-XXXXXX`, never a folder under the target's name that looks complete.
class UnpackedFolder {
public:
    // Makes the hidden folder in the folder of `target`, so that the last step is one rename on one file system.
    static UnpackedFolder make_beside(const std::string& target, std::error_code& error);

    UnpackedFolder(UnpackedFolder&& other) noexcept;
    UnpackedFolder& operator=(UnpackedFolder&&) = delete;
    UnpackedFolder(const UnpackedFolder&) = delete;
    UnpackedFolder& operator=(const UnpackedFolder&) = delete;
    ~UnpackedFolder();  // removes the folder and every file made in it, unless it took the target's name

    // Creates the new file `name` in the folder: std::errc::file_exists when the folder's file system takes the name
    // for one it holds already (a case-insensitive one takes "A.BIN" for "a.bin"), so that the caller tries
    // another.
    [[nodiscard]] File create(const std::string& name, std::error_code& error);

    // Puts a file made by create() on the disk and closes it.
    [[nodiscard]] static std::error_code finish_file(File& file);

    // Puts the folder on the disk and gives it the target's name, provided nothing took the name meanwhile
    // (std::errc::file_exists then, and the folder is removed).
    [[nodiscard]] std::error_code publish();

    // Removes the folder and every file made in it now, as the end of this object would.
    void discard();

    [[nodiscard]] const std::string& path() const { return path_; }

private:
    UnpackedFolder(std::string target, std::string path) : target_(std::move(target)), path_(std::move(path)) {}
    [[nodiscard]] std::string inside(std::string_view name) const;

    std::string target_;
    std::string path_;  // empty once published, or moved from
    std::vector<std::string> files_;  // made in it, to be removed on failure
};

}  // namespace kit
