// The engine's recognition of a file by its bytes: the signature tests, and the type and split-set scans on a file.
#include "FuzzQt.h"
#include "engine/detect/FileFacts.h"
#include "engine/detect/FileSignatures.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzQt& q = FuzzQt::Get();
    const QByteArrayView view(reinterpret_cast<const char*>(data), qsizetype(size));
    FileSignatures::TrimBlanks(view.toByteArray());
    FileSignatures::ContainsLzhMethod(view);
    QByteArray head = view.toByteArray();
    if (head.size() < 300)
        head.resize(300, '\0');
    FileSignatures::GetFcdHeaderKind(head);
    // The extension steers which scans run: take it from the first byte.
    static const char* const kNames[] = {"a.bin", "a.exe", "a.lzh", "a.zip", "a.cab", "a.rar", "a.tgz", "a.fcd",
                                         "a.iso", "a.ish", "a.gz", "a.ex_", "a.tar", "a.arj", "a.7z", "a.d01"};
    const QString name = QString::fromLatin1(kNames[size ? data[0] % 16 : 0]);
    const QString path = q.Write(name, data, size);
    try {
        ClassMdl::GetSplitType(path);
        ClassMdl::GetArcType(path, 0, 1048576);
        ClassMdl::GetArcType(path, 0, 1024);
    } catch (const std::exception&) {
        // An unreadable header throws by design; only crashes and hangs count here.
    }
    q.Clear();
    return 0;
}
