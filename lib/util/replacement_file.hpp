#pragma once

#include "util/file.hpp"
#include "util/removed_on_signal.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <system_error>

// How the kit puts a result in place. Every file a program writes goes through one of these, chosen by what the
// result is and what its name may hold; none is written any other way.
//
// - A piece or member that kvcut or mlcut cuts out: write_output_or_throw (util/whole_file_io.hpp) creates or
//   truncates the name and writes it whole, as the programs they replace did, and throws their report texts.
// - A result held in memory that replaces a file, or takes a name that is free: write_result
//   (util/result_file.hpp). For a name the user gave for the output, which may be a symbolic link, a pipe or a
//   device: write_named_output, beside it.
// - A result streamed as it is made: ResultFile (util/result_file.hpp), and for the joiners, which report a failure
//   after their listing, JoinedResult (join/joined_result.hpp) on top of it.
// - A new file under its name (kvjoin --new, mljoin --new, a new output of undelta or endelta): write_result or
//   ResultFile given no status of a target, so that the name is taken only while no file has it.
// - A result that is checked on the disk before it replaces its input (mlenc, drenc): ReplacementFile, below;
//   for many files at once, made durable on the threads that made them and put in place in the run's order
//   (make_durable, take_place, sync_folders_of).
// - "@@TMP@@.DAT", the decompressors' own temporary file in the current directory for a run of one name: taken
//   with File::open_locked, and moved over the input with move_over_same, below. A run of many names decodes
//   each file into a ReplacementFile beside it instead, as the encoders do, and syncs the results in rounds
//   (start_durable, finish_durable).
// - Straight into a name, without a copy beside it: write_file (util/write_file.hpp), only beneath
//   write_output_or_throw, for a pipe or a device, which holds nothing that could be lost, and for the fresh
//   files of the sample maker.
//
// All but the first and the last leave the target as it was, and nothing beside it, on a failure or a signal that
// ends the run, and replace a file only while it is still the file its status names.

namespace kit {

// A new file beside `target` that takes the target's place only once it is
// complete and on the disk, so that a failure at any step, or a signal that
// ends the run, leaves the target as it was and nothing behind.
class ReplacementFile {
public:
    // `access` is the new file's as it is made: one that replaces a target takes the target's permissions when
    // committed, one that is to be a new file is made as any new file of the runner's.
    static ReplacementFile create_beside(const std::string& target, std::error_code& error,
                                         NewFileAccess access = NewFileAccess::runner_only);

    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&&) = delete;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();  // removes the new file unless it was committed

    [[nodiscard]] std::error_code write_all(std::span<const std::uint8_t> bytes) { return file_.write_all(bytes); }
    // The new file, open for reading too, so that what was written can be checked before it is committed.
    [[nodiscard]] File& file() { return file_; }
    // The new file's name, in the target's folder.
    [[nodiscard]] const std::string& path() const { return path_; }

    // Gives the new file the owner, group and mode of `target` (as far as
    // File::take_permissions can), syncs it and renames it over the target,
    // provided the target is still the file `target` describes, with the same
    // size and times (changed_meanwhile() when not); then syncs the folder.
    // `held` is the target held open since it was read (File::open_to_replace),
    // let go of just before the rename where it would stop it.
    [[nodiscard]] std::error_code commit(const FileStatus& target, File* held = nullptr);

    // The steps of commit apart, for a run that puts many results in place: each made durable on the thread that
    // made it (make_durable, which closes it), or given its permissions and set on its way to the disk there
    // (start_durable) and synced later with the others of its round (finish_durable, which closes it); then each
    // put in place in the run's order, and each folder synced once after the last (sync_folders_of). take_place
    // leaves the folder unsynced. After a failure of any, the new file goes with this object unless it is kept.
    [[nodiscard]] std::error_code make_durable(const FileStatus& target);
    [[nodiscard]] std::error_code start_durable(const FileStatus& target);
    [[nodiscard]] std::error_code finish_durable();
    [[nodiscard]] std::error_code take_place(const FileStatus& target, File* held = nullptr);
    // Leaves the new file where it is, no longer this object's to remove: a result that took its name another way,
    // or one that could not take the target's place and stays under its own.
    void let_go();

private:
    ReplacementFile(std::string target, std::string path, File file);

    std::string target_;
    std::string path_;
    File file_;  // open until durable
    bool pending_;  // created, and neither in place, kept nor removed
    std::unique_ptr<RemovedOnSignal> guard_;
};

// Makes the renames of results put in place by ReplacementFile::take_place last through a power cut: the folder
// of each of `targets` synced once. As after commit, a failure leaves every result in its place and is not told.
void sync_folders_of(std::span<const std::string> targets);

// Moves `file`, open for reading and writing by the name `from`, over `to` for good: gives it the permissions of
// `expected`, syncs it, renames it provided `to` is still the file `expected` describes, as commit checks it, and
// syncs the folder. A `to` on another file system than `from` is replaced by a copy of the file made beside it,
// and `from` then removed. An error means `to` was left as it was.
[[nodiscard]] std::error_code move_over_same(File& file, const std::string& from, const std::string& to,
                                             const FileStatus& expected, File* held = nullptr);

}  // namespace kit
