// The text-file writer, the executable's product name and the extension helpers of ClsFile.
#include "engine/detect/ClsFile.h"

#include "platform/MessageBox.h"
#include "platform/PeVersionInfo.h"
#include "services/FileSystem.h"
#include "services/IniAccess.h"
#include "services/PathText.h"

#include <QSaveFile>

#include <stdexcept>

namespace {

const QString kAppTitle = QString::fromLatin1(platform::kApplicationTitle);
constexpr int kProductNameField = 128;

}

void ClsFile::WriteBufferToFile(const QString& Buffer, bool blnOverWrite)
{
    if (!blnOverWrite && FuncMdl::FindFileExists(outPut_)) {
        // Yes/No, information icon, No as the default.
        if (FuncMdl::ShowMessage(QStringLiteral("同名ファイルがあります。上書きしますか？"), 324, kAppTitle) != platform::kAnswerYes)
            return;
    }
    // Written beside the target and renamed over it when complete: a failure leaves the former file as it was.
    QSaveFile file(outPut_);
    const QByteArray bytes = Buffer.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        FuncMdl::ShowMessage(file.errorString(), 48, kAppTitle);
    }
}

void ClsFile::GetExecuteInfo()
{
    const QByteArray block = platform::ReadVersionInfoBlock(fileName_);
    if (block.isEmpty())
        return;
    const auto translation = platform::QueryVersionTranslation(block);
    if (!translation)
        return;
    const QString key = QStringLiteral("%1%2")
                            .arg(translation->language, 4, 16, QLatin1Char('0'))
                            .arg(translation->codePage, 4, 16, QLatin1Char('0'))
                            .toUpper();
    const auto name = platform::QueryVersionString(block, key, QStringLiteral("ProductName"));
    comment_ = name ? name->left(kProductNameField) : QString();
}

QString ClsFile::GetFileExtention(const QString& strString) const { return FuncMdl::GetExtText(strString); }

QString ClsFile::GetFileExtRemove(const QString& strString) const
{
    if (!strString.contains(QLatin1Char('.')))
        throw std::invalid_argument("GetFileExtRemove: no extension in " + strString.toStdString());
    return FuncMdl::RemoveExt(strString);
}
