/*
 * Looks up the status of each name in order and links repeated files to their first mention.
 */
#include "util/named_files.hpp"

namespace kit {

std::vector<NamedFile> tell_apart(std::span<const std::string> names) {
    std::vector<NamedFile> files;
    files.reserve(names.size());
    for (const std::string& name : names) {
        NamedFile file;
        file.name = name;
        file.error = path_status(name, file.status);
        for (std::size_t k = 0; !file.error && k < files.size(); ++k) {
            // Entries that are repeats themselves are passed over: if names 0, 2 and 3 are one
            // file, both 2 and 3 get 0.
            if (!files[k].error && !files[k].earlier && files[k].status.identity == file.status.identity) {
                file.earlier = k;
                break;
            }
        }
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace kit
