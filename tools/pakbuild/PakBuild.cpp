// pakbuild: builds, lists, verifies and extracts pack archives.

#include "core/StringUtils.h"
#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "core/files/PackArchive.h"
#include "core/files/PackedFile.h"
#include "engine/resources/RecordIo.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Build consults this only for files that hold data; an empty file is stored as is in each mode.
// kWhenSmaller keeps the zlib result only if it is strictly shorter than the input, while kAlways
// keeps it even when it grew.
enum class ECompressMode { kWhenSmaller, kNever, kAlways };

// One file to pack. The two Collect functions fill these and Build sorts them by archivePath, so
// source plays no part in the order or in the duplicate test.
struct SBuildItem {
    std::string source;      // file on disk
    std::string archivePath; // normalised
};

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage:\n"
                 "  pakbuild build <archive.pak> <folder> [options]\n"
                 "  pakbuild build <archive.pak> --list <list-file> [options]\n"
                 "  pakbuild list <archive.pak> [--data-version N]\n"
                 "  pakbuild verify <archive.pak> [--data-version N]\n"
                 "  pakbuild extract <archive.pak> <folder> [--data-version N]\n"
                 "options:\n"
                 "  --data-version N  data version written or expected (default %u)\n"
                 "  --store           never compress\n"
                 "  --zlib            compress every entry, even when it does not pay\n"
                 "A list file names one file per line, optionally followed by '=' and the\n"
                 "path to give it in the archive; relative files are taken from the list\n"
                 "file's folder; blank lines and lines starting with '#' are skipped.\n",
                 static_cast<unsigned>(CFileSystem::kDataVersion));
}

// Returning the failure status lets callers write "return Error(...)" and have it travel up
// through main as the exit code.
int Error(const std::string& message)
{
    std::fprintf(stderr, "pakbuild: %s\n", message.c_str());
    return 1;
}

// Writes value only on success, so a caller's default survives a failed parse.
bool ParseUnsigned(const char* text, std::uint32_t& value)
{
    if (!text || !*text)
        return false;
    // strtoull reports overflow through errno and never clears it, so an old error has to be wiped
    // first.
    errno = 0;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    // The end test rejects trailing text such as "12x", and also "abc", where no digit was
    // consumed. The sign needs its own test because strtoull accepts "-0" and negates other values
    // into the unsigned range. The largest number accepted is 4294967295.
    if (errno != 0 || *end != '\0' || parsed > 0xFFFFFFFFull || text[0] == '-')
        return false;
    value = static_cast<std::uint32_t>(parsed);
    return true;
}

// Replaces the contents of bytes, so one buffer can serve many files. The size is taken first and
// the read must deliver exactly that many bytes; a file that shrinks in between ends as a short
// read.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error)
{
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (code) {
        error = "cannot read " + path + ": " + code.message();
        return false;
    }
    // Sizes are 32-bit fields in an entry, so Build relies on this limit when it casts
    // content.size(). 4294967295 bytes still pass.
    if (size > 0xFFFFFFFFull) {
        error = path + " is larger than 4 GiB";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    // An empty vector may hand out a null pointer, so fread is not called for an empty file.
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (got != bytes.size()) {
        error = "short read from " + path;
        return false;
    }
    return true;
}

bool CheckArchivePath(const std::string& archivePath, std::string& error)
{
    if (archivePath.empty()) {
        error = "empty path in the archive";
        return false;
    }
    // The test is >= so that at least one zero byte follows the path in its fixed field. List,
    // Verify and Extract all read that field as a C string.
    if (archivePath.size() >= kPackPathBytes) {
        error = "path longer than 255 characters: " + archivePath;
        return false;
    }
    return true;
}

// Appends the regular files found below folder, at any depth, in whatever order the system lists
// them; Build sorts them later. Items already appended stay in the vector when an error is
// returned.
bool CollectFolder(const std::string& folder, std::vector<SBuildItem>& items, std::string& error)
{
    std::error_code code;
    if (!std::filesystem::is_directory(folder, code)) {
        error = "not a folder: " + folder;
        return false;
    }
    std::filesystem::recursive_directory_iterator it(folder, code), end;
    if (code) {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    for (; it != end; it.increment(code)) {
        if (code) {
            error = "cannot list " + folder + ": " + code.message();
            return false;
        }
        if (!it->is_regular_file(code))
            continue;
        // The name is taken relative to the folder and given forward slashes on each platform:
        // packing "data" turns "data/a/b.txt" into "a/b.txt" before NormalisePath sees it.
        const std::string relative = std::filesystem::relative(it->path(), folder, code).generic_string();
        if (code) {
            error = "cannot name " + it->path().string();
            return false;
        }
        items.push_back({it->path().string(), NormalisePath(relative)});
    }
    // A failed increment turns the iterator into the end iterator, which leaves the loop before
    // the test inside it can run. Without this check, a listing that broke off would pass for a
    // complete one.
    if (code) {
        error = "cannot list " + folder + ": " + code.message();
        return false;
    }
    return true;
}

// Blanks inside the text are kept, so " my file \r" gives "my file". Cutting "\r" lets lists with
// Windows line ends work elsewhere.
std::string TrimBlanks(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Only builds names; a listed file that does not exist is noticed when Build reads it. In the list
// "lists/a.txt", the line "x.png = ui/x.png" gives the source "lists/x.png" and the archive path
// "ui/x.png" before normalising.
bool CollectList(const std::string& listPath, std::vector<SBuildItem>& items, std::string& error)
{
    std::ifstream list(listPath);
    if (!list) {
        error = "cannot open list " + listPath;
        return false;
    }
    // For a list named without a folder this is empty, and relative sources then resolve against
    // the current directory.
    const std::filesystem::path listFolder = std::filesystem::path(listPath).parent_path();
    std::string line;
    int lineNumber = 0;
    while (std::getline(list, line)) {
        // Counted before blank lines and remarks are skipped, so the number in an error matches
        // what an editor shows.
        ++lineNumber;
        line = TrimBlanks(line);
        if (line.empty() || line[0] == '#')
            continue;
        std::string source = line;
        std::string archivePath = line;
        // The first '=' splits the line, so an archive path may contain one but a source path may
        // not.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            source = TrimBlanks(line.substr(0, equals));
            archivePath = TrimBlanks(line.substr(equals + 1));
        }
        if (source.empty()) {
            error = listPath + ":" + std::to_string(lineNumber) + ": no file named";
            return false;
        }
        std::filesystem::path sourcePath(source);
        if (sourcePath.is_relative())
            sourcePath = listFolder / sourcePath;
        // Without '=', the archive path is the name as written in the list, not the one joined
        // with the list's folder.
        items.push_back({sourcePath.string(), NormalisePath(archivePath)});
    }
    return true;
}

// Writes one table record at fixed offsets: the path in bytes 0 to 255, then four big-endian
// numbers, then zeros to the end. Going field by field keeps the host's byte order and struct
// padding out of the archive. The record must have room for kPackEntryBytes.
void PutEntry(unsigned char* record, const SPackEntry& entry)
{
    std::memcpy(record, entry.path, kPackPathBytes);
    WriteBigEndian32(record + 256, entry.size);
    WriteBigEndian32(record + 260, entry.storedSize);
    WriteBigEndian32(record + 264, entry.offset);
    WriteBigEndian32(record + 268, entry.compression);
    std::memset(record + 272, 0, kPackEntryBytes - 272);
}

// The size test comes first because data may be null for an empty file.
bool WriteAll(std::FILE* file, const void* data, std::size_t size)
{
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

// Writes the header, the padded data of each entry, then the table with its checksum. The table
// comes last because offsets and stored sizes are known only once the data has been packed. The
// work goes to a temporary file that is renamed at the end, so a failure before that leaves an
// existing archive as it was.
int Build(const std::string& output, const std::vector<SBuildItem>& collected, std::uint32_t dataVersion,
          ECompressMode mode)
{
    std::vector<SBuildItem> items = collected;
    // Sorting puts equal paths side by side, so comparing each item with the one before it finds
    // every duplicate. It also makes the entry order independent of how the files were collected.
    std::sort(items.begin(), items.end(),
              [](const SBuildItem& a, const SBuildItem& b) { return a.archivePath < b.archivePath; });
    std::string error;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!CheckArchivePath(items[i].archivePath, error))
            return Error(error);
        if (i > 0 && items[i].archivePath == items[i - 1].archivePath)
            return Error("two files give the path " + items[i].archivePath);
    }
    if (items.empty())
        return Error("nothing to pack (an archive needs at least one entry)");

    const std::string temporary = output + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return Error("cannot create " + temporary + ": " + std::strerror(errno));
    // For failures while the file is open. It must not be used once fclose has been called below,
    // as it would close the file a second time; the later steps remove the temporary themselves.
    auto failed = [&](const std::string& message) {
        std::fclose(file);
        std::remove(temporary.c_str());
        return Error(message);
    };

    unsigned char header[kPackHeaderBytes] = {};
    std::memcpy(header, kPackMagicBytes, 4);
    WriteBigEndian32(header + 4, kPackFormatVersion);
    WriteBigEndian32(header + 8, dataVersion);
    WriteBigEndian32(header + 12, static_cast<std::uint32_t>(items.size()));
    if (!WriteAll(file, header, sizeof header))
        return failed("cannot write " + temporary);

    // Every entry starts on a multiple of 32 and is followed by filler up to
    // the next one, as readers that round reads up to 32 bytes expect.
    static const unsigned char filler[32] = {};
    // Offset of the next entry. It is 64 bits wide so that adding a padded size cannot wrap before
    // the limit test below.
    std::uint64_t position = kPackHeaderBytes;
    std::vector<SPackEntry> entries(items.size());
    std::vector<unsigned char> content;
    std::vector<unsigned char> packed;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!ReadWholeFile(items[i].source, content, error))
            return failed(error);
        SPackEntry& entry = entries[i];
        // Clearing the whole field ends the path with a zero and keeps stray memory out of the
        // record, since PutEntry copies the field in full.
        std::memset(entry.path, 0, kPackPathBytes);
        std::memcpy(entry.path, items[i].archivePath.c_str(), items[i].archivePath.size());
        entry.size = static_cast<std::uint32_t>(content.size());
        entry.compression = kPackStored;
        const unsigned char* data = content.data();
        std::size_t dataSize = content.size();
        if (mode != ECompressMode::kNever && !content.empty()) {
            // bound goes into compress2 as the buffer's capacity and comes back as the packed
            // length. packed itself keeps the larger size, so dataSize must come from bound, not
            // from packed.size().
            uLongf bound = compressBound(static_cast<uLong>(content.size()));
            packed.resize(bound);
            if (compress2(packed.data(), &bound, content.data(), static_cast<uLong>(content.size()),
                          Z_BEST_COMPRESSION) != Z_OK)
                return failed("zlib failed on " + items[i].source);
            // A tie stays stored: 100 bytes that pack to 100 are written unpacked, while 99 would
            // be kept as zlib.
            if (mode == ECompressMode::kAlways || bound < content.size()) {
                data = packed.data();
                dataSize = bound;
                entry.compression = kPackZlib;
            }
        }
        // Rounds up to a multiple of 32: 33 becomes 64, 64 stays 64 and 0 stays 0. The gap is at
        // most 31 bytes, so the filler array always covers it.
        const std::uint64_t paddedSize = (std::uint64_t{dataSize} + 31) & ~std::uint64_t{31};
        if (position + paddedSize > 0xFFFFFFFFull)
            return failed("archive would pass 4 GiB at " + items[i].source);
        entry.offset = static_cast<std::uint32_t>(position);
        // Records the length without filler; a reader has to round up itself to find where the
        // padding ends.
        entry.storedSize = static_cast<std::uint32_t>(dataSize);
        if (!WriteAll(file, data, dataSize) ||
            !WriteAll(file, filler, static_cast<std::size_t>(paddedSize - dataSize)))
            return failed("cannot write " + temporary);
        position += paddedSize;
    }

    std::vector<unsigned char> table(entries.size() * kPackEntryBytes + kPackTrailerBytes, 0);
    for (std::size_t i = 0; i < entries.size(); ++i)
        PutEntry(table.data() + i * kPackEntryBytes, entries[i]);
    // The checksum follows the last record directly. It is computed from entries, so their fields
    // must be final by now.
    WriteBigEndian32(table.data() + entries.size() * kPackEntryBytes, PackTableCrc(entries, kCrc32Start));
    if (!WriteAll(file, table.data(), table.size()))
        return failed("cannot write " + temporary);
    // Buffered data may fail to reach the disk only at this point or in fclose, so both are
    // checked before the rename can replace the output.
    if (std::fflush(file) != 0 || std::ferror(file))
        return failed("cannot write " + temporary);
    if (std::fclose(file) != 0) {
        std::remove(temporary.c_str());
        return Error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        // Copied before std::remove runs, because that call may change errno.
        const std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return Error("cannot rename " + temporary + " to " + output + ": " + reason);
    }
    std::printf("%s: %zu entries, %llu bytes\n", output.c_str(), entries.size(),
                static_cast<unsigned long long>(position + table.size()));
    return 0;
}

// Reads a whole entry; false unless every byte of its size arrived.
bool ReadEntry(CPackArchive& archive, const SPackEntry& entry, std::vector<unsigned char>& bytes)
{
    // The entry is opened by its path, and the unique_ptr releases the opened file on each way
    // out.
    std::unique_ptr<CPackedFile> file(archive.OpenFile(entry.path));
    if (!file)
        return false;
    bytes.resize(entry.size);
    return file->Read(bytes.data(), entry.size) == entry.size;
}

// A path that stays inside the output folder: relative, no "..", no empty part.
bool IsSafeRelativePath(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return false;
    std::size_t start = 0;
    // The <= lets a trailing slash be seen: for "a/" the last round starts at 2, the length, finds
    // an empty part and refuses the path.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

// Prints size, stored size, method, offset and path from the table alone, without reading entry
// data.
int List(CPackArchive& archive)
{
    for (std::uint32_t i = 0; i < archive.GetEntryCount(); ++i) {
        const SPackEntry* entry = archive.GetEntry(static_cast<std::int32_t>(i));
        std::printf("%10u %10u %-6s %10u %s\n", entry->size, entry->storedSize,
                    entry->compression == kPackZlib ? "zlib" : "stored", entry->offset, entry->path);
    }
    return 0;
}

// Carries on after a bad entry so that one run names them all, then returns 1 if there was at
// least one.
int Verify(CPackArchive& archive, const std::string& archivePath)
{
    std::vector<unsigned char> bytes;
    int bad = 0;
    for (std::uint32_t i = 0; i < archive.GetEntryCount(); ++i) {
        const SPackEntry* entry = archive.GetEntry(static_cast<std::int32_t>(i));
        if (!ReadEntry(archive, *entry, bytes)) {
            std::fprintf(stderr, "pakbuild: %s: entry %s does not read back whole\n", archivePath.c_str(),
                         entry->path);
            ++bad;
        }
    }
    if (bad)
        return 1;
    std::printf("%s: OK, %u entries\n", archivePath.c_str(), archive.GetEntryCount());
    return 0;
}

// Stops at the first failure; files written before it stay on disk.
int Extract(CPackArchive& archive, const std::string& folder)
{
    std::vector<unsigned char> bytes;
    for (std::uint32_t i = 0; i < archive.GetEntryCount(); ++i) {
        const SPackEntry* entry = archive.GetEntry(static_cast<std::int32_t>(i));
        const std::string path = entry->path;
        // Tested before the path is joined to the folder, because the name comes from the archive
        // and a ".." part would lead out of the folder.
        if (!IsSafeRelativePath(path))
            return Error("refusing to extract the unsafe path " + path);
        if (!ReadEntry(archive, *entry, bytes))
            return Error("entry " + path + " does not read back whole");
        const std::string target = folder + "/" + path;
        // Always found, since target was joined with a '/'. For "out" and "a/b.txt" the folder
        // created is "out/a"; for a plain "b.txt" it is "out".
        const std::size_t slash = target.rfind('/');
        if (!Platform::CreateFolders(target.substr(0, slash)))
            return Error("cannot create the folder for " + target);
        if (!Engine::WriteWholeFile(target, bytes))
            return Error("cannot write " + target);
    }
    std::printf("%u entries extracted to %s\n", archive.GetEntryCount(), folder.c_str());
    return 0;
}

} // namespace

// Reads all arguments before acting, so options may stand before or after the command. When an
// option is repeated, the last one counts.
int main(int argc, char** argv)
{
    Platform::SetMessageBoxHeadless(true);
    std::vector<std::string> positional;
    std::uint32_t dataVersion = CFileSystem::kDataVersion;
    ECompressMode mode = ECompressMode::kWhenSmaller;
    std::string listFile;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--data-version") {
            if (i + 1 >= argc || !ParseUnsigned(argv[i + 1], dataVersion)) {
                PrintUsage();
                return Error("--data-version needs a number");
            }
            ++i;
        } else if (argument == "--list") {
            if (i + 1 >= argc) {
                PrintUsage();
                return Error("--list needs a file");
            }
            listFile = argv[++i];
        } else if (argument == "--store") {
            mode = ECompressMode::kNever;
        } else if (argument == "--zlib") {
            mode = ECompressMode::kAlways;
        } else if (argument == "-h" || argument == "--help") {
            PrintUsage();
            // A lone "-" fails the length test in the next branch and is taken as a positional
            // argument.
            return 0;
        } else if (argument.size() > 1 && argument[0] == '-') {
            PrintUsage();
            return Error("unknown option " + argument);
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.empty()) {
        PrintUsage();
        return Error("no command given");
    }
    const std::string command = positional[0];
    if (command == "build") {
        std::vector<SBuildItem> items;
        std::string error;
        const bool fromList = !listFile.empty();
        // The command word counts too: "build out.pak --list files.txt" leaves two positionals,
        // "build out.pak data" leaves three.
        if (positional.size() != (fromList ? 2u : 3u)) {
            PrintUsage();
            return Error("build needs an archive and a folder or --list");
        }
        if (!(fromList ? CollectList(listFile, items, error) : CollectFolder(positional[2], items, error)))
            return Error(error);
        return Build(positional[1], items, dataVersion, mode);
    }
    const bool known = command == "list" || command == "verify" || command == "extract";
    const std::size_t wanted = command == "extract" ? 3 : 2;
    // --list belongs to build alone, so the other commands reject it instead of ignoring it.
    if (!known || positional.size() != wanted || !listFile.empty()) {
        PrintUsage();
        return Error(known ? "wrong arguments for " + command : "unknown command " + command);
    }
    // Declared before the archive, which is given its address, so that it is destroyed after it.
    CFileSystem fileSystem;
    CPackArchive archive(&fileSystem);
    if (!archive.Open(positional[1].c_str(), dataVersion))
        return Error("cannot open the archive " + positional[1]);
    if (command == "list")
        return List(archive);
    if (command == "verify")
        return Verify(archive, positional[1]);
    return Extract(archive, positional[2]);
}
