// Whole files as bytes, for the tool's commands, and the one way every
// command writes a file.
#pragma once

#include "shared/platform/Platform.h"
#include "tool/Command.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

using Bytes = std::vector<std::uint8_t>;

// The file's bytes; nothing when it cannot be opened or read completely.
std::optional<Bytes> ReadFileBytes(platform::FileSystem& files, const std::string& path);

// The same for a command's input file, reporting "cannot read 'PATH'" for
// COMMAND when it fails.
std::optional<Bytes> ReadInputFile(Context& context, std::string_view command, const std::string& path);

// Sixteen hexadecimal digits of sixty-four bits from the system's source of
// randomness: a name nobody can plant something at in advance.
std::string UnguessableDigits();

// A file a command writes, and the only way it writes one. The bytes go to
// a new file beside `path` under a name nobody can know in advance (the
// path + "." + sixteen random hexadecimal digits + ".partial"), created
// exclusively: whatever already has that name (a file, a link planted there,
// even one leading nowhere) is never followed or truncated, and two commands
// writing the same path each have their own. Only when it is complete does
// it take the path's name, by a rename: the name itself is replaced, never
// written through (a link there becomes the file; another name of a hard
// link keeps its bytes), and a failure leaves whatever had the name as it
// was. The temporary file is removed on any failure and when the object
// goes without commit().
class FileReplacement {
public:
    FileReplacement(platform::FileSystem& files, std::string path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Whether the temporary file was created.
    bool created() const { return out_ != nullptr; }
    const std::string& temporaryPath() const { return temporary_; }
    bool write(std::span<const std::uint8_t> bytes);
    // Flushes and closes the temporary file and gives it the path's name;
    // false when any step (or an earlier write) failed.
    bool commit();

private:
    void discard();

    platform::FileSystem& files_;
    std::string path_;
    std::string temporary_;
    std::unique_ptr<platform::OutputFile> out_;
    bool failed_ = false;
};

// Writes `bytes` as the file `path` through a FileReplacement.
bool WriteFileReplacing(platform::FileSystem& files, const std::string& path, const Bytes& bytes);

// An input of a command, for OutputConflict: what it is ("the manifest") and
// its path.
struct CommandInput {
    std::string what;
    std::string path;
};

// Why a command must not write its output at `output`, or nothing: it names
// a folder, or the same file as one of `inputs`. Files are compared by
// identity (device and inode), so another spelling ("./app.toml"), a link to
// the file or a hard link of it counts as the file.
std::optional<std::string> OutputConflict(platform::FileSystem& files, const std::string& output,
                                          const std::vector<CommandInput>& inputs);

// Whether the bytes hold the pack start marker in any letter case: the
// extractor would take it for the start of a pack.
bool HoldsPackStartMarker(const Bytes& bytes);

} // namespace tool
