// compress and decompress: compressed files, as the setup program reads them.
#include "client/compression/Compression.h"
#include "tool/encode/Encoders.h"
#include "tool/Command.h"
#include "tool/FileBytes.h"

#include <algorithm>
#include <ostream>

namespace {

// Hands the core Windows-style paths ("\" separators), as the setup program
// sees them, so that the temporary file lies beside the file as it does
// there; the host sees "/" again.
class BackslashPaths final : public platform::FileSystem {
public:
    // Keeps a reference to the host file system, not a copy, so the host must outlive this
    // wrapper.
    explicit BackslashPaths(platform::FileSystem& host) : host_(host) {}
    // Every backslash becomes a slash, so "dir\a.bin" reaches the host as "dir/a.bin".
    static std::string toHost(std::string p) {
        std::replace(p.begin(), p.end(), '\\', '/');
        return p;
    }
    // The inverse of toHost, so "dir/a.bin" becomes "dir\a.bin".
    static std::string toCore(std::string p) {
        std::replace(p.begin(), p.end(), '/', '\\');
        return p;
    }
    // Each override converts every path argument with toHost and forwards the call, returning the
    // host's result unchanged.
    std::optional<platform::FileAttributes> attributes(const std::string& p) override { return host_.attributes(toHost(p)); }
    std::unique_ptr<platform::InputFile> openRead(const std::string& p) override { return host_.openRead(toHost(p)); }
    std::unique_ptr<platform::OutputFile> openWrite(const std::string& p) override { return host_.openWrite(toHost(p)); }
    std::unique_ptr<platform::OutputFile> createNew(const std::string& p) override { return host_.createNew(toHost(p)); }
    bool deleteFile(const std::string& p) override { return host_.deleteFile(toHost(p)); }
    // Both paths are converted; failIfExists passes through as given.
    bool copyFile(const std::string& f, const std::string& t, bool failIfExists) override {
        return host_.copyFile(toHost(f), toHost(t), failIfExists);
    }
    bool moveFile(const std::string& f, const std::string& t) override { return host_.moveFile(toHost(f), toHost(t)); }
    bool replaceFile(const std::string& f, const std::string& t) override {
        return host_.replaceFile(toHost(f), toHost(t));
    }
    bool setReadOnly(const std::string& p, bool readOnly) override { return host_.setReadOnly(toHost(p), readOnly); }
    bool createDirectory(const std::string& p) override { return host_.createDirectory(toHost(p)); }
    bool removeDirectory(const std::string& p) override { return host_.removeDirectory(toHost(p)); }

private:
    platform::FileSystem& host_;
};

// Takes METHOD, FILE and OUT. An OUT that names the input is refused before anything is read or
// written.
int compress(tool::Context& context, const std::vector<std::string>& args) {
    if (args.size() != 3) return tool::UsageError(context, "compress");
    const std::string& method = args[0];
    if (const auto conflict = tool::OutputConflict(context.machine.files, args[2], {{"the input", args[1]}}))
        return tool::ReportFailure(context, "compress", *conflict + "; nothing written");
    const auto content = tool::ReadInputFile(context, "compress", args[1]);
    if (!content) return tool::kExitFailure;
    // Any empty result here is reported as an unknown method and returns the usage code rather
    // than a plain failure.
    const auto file = compression::encode::CompressFile(method, *content);
    if (!file) {
        tool::ReportFailure(context, "compress",
                            "unknown method '" + method +
                                "' (huffman, rle, rle huffman, huffman rle, lz77, lz77 rle huffman, zlib, lzma)");
        return tool::kExitUsage;
    }
    // Nothing is written until compression has succeeded, so a failed run leaves OUT as it was.
    if (!tool::WriteFileReplacing(context.machine.files, args[2], *file))
        return tool::ReportFailure(context, "compress", "cannot write '" + args[2] + "'");
    return tool::kExitOk;
}

// Decodes FILE in place through the same decompressor the setup program uses, fed Windows-style
// paths.
int decompress(tool::Context& context, const std::vector<std::string>& args) {
    if (args.size() != 1) return tool::UsageError(context, "decompress");
    BackslashPaths files(context.machine.files);
    // Every member except the file system is taken from the context's machine; the file system is
    // swapped for the backslash wrapper.
    platform::Machine machine = context.machine;
    platform::Machine windowsPaths{files,          machine.drives,   machine.registry,  machine.shell,
                                   machine.messages, machine.clock, machine.processes, machine.windows};
    compression::RandomGenerator random; // this program's own generator
    compression::Decompressor decompressor(windowsPaths, random, nullptr);
    // The core gets the backslash form; the wrapper turns it back into slashes whenever the host
    // is reached.
    const std::string path = BackslashPaths::toCore(args[0]);

    // The first bytes are saved before decoding, which replaces the file in place and so removes
    // its method field. A file shorter than kMethodFieldSize yields only its own length, and a
    // file that cannot be opened leaves start empty.
    compression::Bytes start;
    if (auto in = files.openRead(path)) {
        start.resize(std::min<std::uint64_t>(in->size(), compression::kMethodFieldSize));
        in->readAt(0, start);
    }
    std::string temp;
    // Failures were already reported on stderr by the routine's messages,
    // except those it reports by its result alone.
    if (!decompressor.GFCompression_DecompressFile(path, false, temp)) {
        return tool::ReportFailure(context, "decompress", args[0] + ": cannot be decoded; left unchanged");
    }
    // Success also covers a file that was never compressed. If the saved field names no known
    // method, the file was left unchanged, and this is reported without failing.
    if (!compression::StagesOfMethod(compression::MethodNameOfField(start)))
        context.out << args[0] << ": not compressed; left unchanged\n";
    return tool::kExitOk;
}

// The example quotes the method because its name holds spaces and must stay one argument.
const tool::RegisterCommand compressCommand{
    {"compress", "METHOD FILE OUT",
     "writes FILE compressed with METHOD (huffman, rle, rle huffman, huffman rle, lz77, lz77 rle huffman, zlib, lzma) to OUT",
     &compress, "setupmaker compress \"lz77 rle huffman\" app.exe app.exe.packed"}};
// Takes only FILE, because the decoded result replaces it in place.
const tool::RegisterCommand decompressCommand{
    {"decompress", "FILE", "decodes a compressed FILE in place, as the setup program does", &decompress,
     "setupmaker decompress app.exe.packed"}};

} // namespace
