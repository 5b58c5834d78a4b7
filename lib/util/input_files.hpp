#pragma once

#include "util/file.hpp"

#include <string>
#include <vector>

namespace kit {

// The files a run reads, by identity, so that none of its outputs is written over one of them under any name:
// the same name, another path, a hard link or a symbolic link.
class InputFiles {
public:
    // Notes the file that `path` names now; a path that names nothing notes nothing.
    void add(const std::string& path);
    // Whether `path` names one of the noted files now.
    [[nodiscard]] bool contains(const std::string& path) const;

private:
    std::vector<FileIdentity> identities_;
};

}  // namespace kit
