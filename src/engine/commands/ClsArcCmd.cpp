#include "engine/commands/ClsArcCmd.h"
#include "engine/detect/SzddName.h"

#include "ArchiverCommon.h"
#include "engine/detect/ArcProbe.h"
#include "platform/ArchiverLoader.h"
#include "services/PathText.h"

#include <QByteArray>

#include <stdexcept>
#include <vector>

using FuncMdl::CutAtNull;
using FuncMdl::QuotePath;

namespace {

constexpr int32_t kTestBuffer = 65536;

}

bool ClsArcCmd::probe(const ArcProbe::Library& p) const
{
    return ArcProbe::Check(p);
}

QString ClsArcCmd::commonTail() const
{
    return CutAtNull(outPut_) + QLatin1Char(' ') + CutAtNull(wildCard_);
}

int32_t ClsArcCmd::callCommand(const ArcProbe::Library& p, const QString& line, int32_t bufferLength, QString* report)
{
    platform::ArchiverLibrary lib(QLatin1String(p.dll));
    const auto fn = lib.resolve<ArcCommandFn>(p.entry);
    if (!fn)
        // The probe just found it; a library that vanished in between is reported as not loadable.
        return 0x8018;
    std::vector<char> out(static_cast<size_t>(bufferLength), '\0');
    const QByteArray utf8 = line.toUtf8();
    const int result = fn(hWnd_, utf8.constData(), out.data(), static_cast<uint32_t>(out.size()));
    if (report) {
        out.back() = '\0';
        *report = QString::fromUtf8(out.data());
    }
    return result;
}

void ClsArcCmd::runCommand(const ArcProbe::Library& p, const QString& head, const QString& tail, int32_t bufferLength,
                           bool keepReport)
{
    if (!probe(p))
        return;
    const QString line = CutAtNull(head) + QLatin1Char(' ') + QuotePath(CutAtNull(fileName_)) + QLatin1Char(' ') + tail;
    debugString_ = line;
    QString report;
    errorNumber_ = callCommand(p, line, bufferLength, keepReport ? &report : nullptr);
    if (keepReport)
        resultBuffer_ = report;
}

namespace {
// BufferSize 0 (or a value that is no length) means the classic 256 characters.
int32_t commandBuffer(int32_t size) { return size > 0 ? size : 256; }
}

void ClsArcCmd::CommandUnlha() { runCommand(ArcProbe::Unlha, command_, commonTail(), commandBuffer(bufferSize_), true); }
void ClsArcCmd::CommandUnZip() { runCommand(ArcProbe::UnZip, command_, commonTail(), commandBuffer(bufferSize_), true); }
void ClsArcCmd::CommandCab() { runCommand(ArcProbe::CabCommand, command_, commonTail(), commandBuffer(bufferSize_), true); }
void ClsArcCmd::CommandBga() { runCommand(ArcProbe::Bga, command_, commonTail(), commandBuffer(bufferSize_), true); }
void ClsArcCmd::CommandTar() { runCommand(ArcProbe::Tar, command_, commonTail(), commandBuffer(bufferSize_), true); }
void ClsArcCmd::CommandUnArj() { runCommand(ArcProbe::UnArj, command_, commonTail(), commandBuffer(bufferSize_), true); }
void ClsArcCmd::CommandYz1() { runCommand(ArcProbe::Yz1, command_, commonTail(), commandBuffer(bufferSize_), true); }
void ClsArcCmd::CommandUnGca() { runCommand(ArcProbe::UnGca, command_, commonTail(), commandBuffer(bufferSize_), true); }
void ClsArcCmd::CommandZip() { runCommand(ArcProbe::ZipCommand, command_, commonTail(), commandBuffer(bufferSize_), true); }

void ClsArcCmd::CommandIsh()
{
    if (!probe(ArcProbe::Ish))
        return;
    // The ish library takes the archive first and the command glued to the output folder.
    const QString line = QuotePath(CutAtNull(fileName_)) + QLatin1Char(' ') + CutAtNull(command_) + CutAtNull(outPut_);
    debugString_ = line;
    platform::ArchiverLibrary lib(QStringLiteral("Ish32.dll"));
    const auto fn = lib.resolve<IshCommandFn>("Ish");
    const QByteArray utf8 = line.toUtf8();
    errorNumber_ = fn ? fn(hWnd_, utf8.constData()) : 0x8018;
}

void ClsArcCmd::TestUnlha() { runCommand(ArcProbe::Unlha, QStringLiteral("t -gm1"), CutAtNull(outPut_), kTestBuffer, true); }
void ClsArcCmd::TestUnZip() { runCommand(ArcProbe::UnZip, QStringLiteral("-t"), CutAtNull(outPut_), kTestBuffer, true); }
void ClsArcCmd::TestCab() { runCommand(ArcProbe::Cab, QStringLiteral("-c"), CutAtNull(outPut_), kTestBuffer, true); }
void ClsArcCmd::TestBga() { runCommand(ArcProbe::Bga, QStringLiteral("t"), CutAtNull(outPut_), kTestBuffer, true); }
void ClsArcCmd::TestArj() { runCommand(ArcProbe::UnArj, QStringLiteral("-t"), CutAtNull(outPut_), kTestBuffer, true); }
void ClsArcCmd::TestTar() { runCommand(ArcProbe::Tar, QStringLiteral("-t -i -f"), CutAtNull(outPut_), kTestBuffer, true); }

QString ClsArcCmd::GuessExpandedName(const QString& packedName)
{
    return GuessSzddExpandedName(packedName);
}
