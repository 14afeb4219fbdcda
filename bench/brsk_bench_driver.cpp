// Drives one archiver operation through the program's own loader, as the program does, so that the benchmark
// measures the libraries and nothing else:
//   brsk_bench_driver extract-zip <archive> <folder/>   UnZip "-x -o"
//   brsk_bench_driver extract-tar <archive> <folder/>   Tar "-x"
//   brsk_bench_driver extract-lzh <archive> <folder/>   Unlha "x"
//   brsk_bench_driver extract-cab <archive> <folder/>   Cab "-x -o"
//   brsk_bench_driver extract-zip-password <archive> <folder/> <password>   UnZip "-x -o", the prompt answered
//   brsk_bench_driver extract-arj <archive> <folder/>   Unarj "x"
//   brsk_bench_driver extract-ace <archive> <folder/>   ACEOpenArchive, ACEReadHeader, ACEProcessFile (extract)
//   brsk_bench_driver repeat <n> extract-... <archive> <folder/>   n times, into <folder/>1/, <folder/>2/, ...
//   brsk_bench_driver list-zip <archive>                UnZipOpenArchive, FindFirst/FindNext; prints the count
//   brsk_bench_driver has <library> <entry point>        0 when the library is there with that entry point
#include "ArchiverAce.h"
#include "ArchiverCommon.h"
#include "platform/ArchiverLoader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Quoted(const char* path)
{
    std::string q = "\"";
    for (const char* p = path; *p; ++p) {
        q += *p;
        if (*p == '"')
            q += '"';
    }
    return q + "\"";
}

const char* gPassword = nullptr;

int AnswerPrompt(intptr_t, const char*, char* buf, uint32_t size)
{
    std::snprintf(buf, size, "%s", gPassword);
    return 1;
}

int Extract(const char* library, const char* entry, const char* command, const char* archive, const char* folder)
{
    platform::ArchiverLibrary lib(QString::fromLatin1(library));
    auto fn = lib.resolve<ArcCommandFn>(entry);
    if (!fn) {
        std::fprintf(stderr, "%s: %s not found\n", library, entry);
        return 2;
    }
    const intptr_t window = gPassword ? 1 : 0;
    if (gPassword) {
        auto prompt = lib.resolve<ArcSetPasswordProcExFn>((std::string(entry) + "SetPasswordProcEx").c_str());
        if (!prompt) {
            std::fprintf(stderr, "%s: no password prompt entry point\n", library);
            return 2;
        }
        prompt(window, &AnswerPrompt);
    }
    const std::string line = std::string(command) + " " + Quoted(archive) + " " + Quoted(folder);
    std::vector<char> out(65536);
    const int rc = fn(window, line.c_str(), out.data(), uint32_t(out.size()));
    if (rc != 0) {
        std::fprintf(stderr, "%s answered 0x%X\n%s\n", entry, unsigned(rc), out.data());
        return 1;
    }
    return 0;
}

int ListZip(const char* archive)
{
    platform::ArchiverLibrary lib(QStringLiteral("UnZip32.dll"));
    auto open = lib.resolve<ArcOpenArchiveFn>("UnZipOpenArchive");
    auto first = lib.resolve<ArcFindFirstFn>("UnZipFindFirst");
    auto next = lib.resolve<ArcFindNextFn>("UnZipFindNext");
    auto close = lib.resolve<ArcCloseArchiveFn>("UnZipCloseArchive");
    if (!open || !first || !next || !close) {
        std::fprintf(stderr, "UnZip32.dll: find functions not found\n");
        return 2;
    }
    const intptr_t h = open(0, archive, 0);
    if (!h) {
        std::fprintf(stderr, "UnZipOpenArchive failed\n");
        return 1;
    }
    ArcFindInfo info;
    std::memset(&info, 0, sizeof info);
    long count = 0;
    uint64_t bytes = 0; // touch the record as the lister does
    for (int rc = first(h, "*.*", &info); rc == 0; rc = next(h, &info)) {
        ++count;
        bytes += info.UnpackedSize + std::strlen(info.EntryPath);
    }
    close(h);
    std::printf("%ld\n", count);
    return bytes ? 0 : 1;
}

int ExtractAce(const char* archive, const std::string& folder)
{
    platform::ArchiverLibrary lib(QStringLiteral("Unace.dll"));
    auto open = lib.resolve<AceOpenArchiveFn>("ACEOpenArchive");
    auto read = lib.resolve<AceReadHeaderFn>("ACEReadHeader");
    auto process = lib.resolve<AceProcessFileFn>("ACEProcessFile");
    auto close = lib.resolve<AceCloseArchiveFn>("ACECloseArchive");
    if (!open || !read || !process || !close) {
        std::fprintf(stderr, "Unace.dll: entry points not found\n");
        return 2;
    }
    AceOpenInfo info {};
    info.ArchivePath = archive;
    info.OpenMode = ACE_OPEN_EXTRACT;
    const intptr_t h = open(&info);
    if (!h) {
        std::fprintf(stderr, "ACEOpenArchive answered 0x%X\n", unsigned(info.OpenResult));
        return 1;
    }
    static AceEntryHeader header;
    int failed = 0;
    while (read(h, &header) == ACE_OK)
        if (const int rc = process(h, ACE_EXTRACT, (folder + header.EntryName).c_str()); rc != 0) {
            std::fprintf(stderr, "%s: 0x%X\n", header.EntryName, unsigned(rc));
            ++failed;
        }
    close(h);
    return failed ? 1 : 0;
}

int Run(int argc, char** argv);

// "repeat <n> <command> <archive> <folder/>": the command n times, each into a folder of its own below folder.
int Repeat(int argc, char** argv)
{
    const long n = std::strtol(argv[2], nullptr, 10);
    for (long i = 1; i <= n; ++i) {
        std::string folder = std::string(argv[argc - 1]) + std::to_string(i) + "/";
        std::vector<char*> args(argv + 2, argv + argc);
        args.back() = folder.data();
        if (const int rc = Run(int(args.size()), args.data()))
            return rc;
    }
    return 0;
}

}

int main(int argc, char** argv)
{
    if (argc >= 6 && !std::strcmp(argv[1], "repeat"))
        return Repeat(argc, argv);
    return Run(argc, argv);
}

namespace {

int Run(int argc, char** argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "extract-ace"))
        return ExtractAce(argv[2], argv[3]);
    if (argc == 4 && !std::strcmp(argv[1], "extract-zip"))
        return Extract("UnZip32.dll", "UnZip", "-x -o", argv[2], argv[3]);
    if (argc == 4 && !std::strcmp(argv[1], "extract-tar"))
        return Extract("Tar32.dll", "Tar", "-x", argv[2], argv[3]);
    if (argc == 4 && !std::strcmp(argv[1], "extract-lzh"))
        return Extract("Unlha32.dll", "Unlha", "x", argv[2], argv[3]);
    if (argc == 4 && !std::strcmp(argv[1], "extract-cab"))
        return Extract("Cab32.dll", "Cab", "-x -o", argv[2], argv[3]);
    if (argc == 5 && !std::strcmp(argv[1], "extract-zip-password")) {
        gPassword = argv[4];
        return Extract("UnZip32.dll", "UnZip", "-x -o", argv[2], argv[3]);
    }
    if (argc == 4 && !std::strcmp(argv[1], "extract-arj"))
        return Extract("UnArj32j.dll", "Unarj", "x", argv[2], argv[3]);
    if (argc == 3 && !std::strcmp(argv[1], "list-zip"))
        return ListZip(argv[2]);
    if (argc == 4 && !std::strcmp(argv[1], "has"))
        return platform::DllHasFunction(QString::fromUtf8(argv[2]), argv[3]) ? 0 : 2;
    std::fprintf(stderr,
                 "usage: %s [repeat <n>] extract-zip|extract-tar|extract-lzh|extract-cab|extract-ace|extract-arj "
                 "<archive> <folder/> | extract-zip-password <archive> <folder/> <password> | list-zip <archive>\n",
                 argv[0]);
    return 2;
}

}
