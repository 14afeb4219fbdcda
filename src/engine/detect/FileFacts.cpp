#include "engine/detect/FileFacts.h"

#include "engine/split/ClsCmbFile.h"
#include "engine/detect/ClsFile.h"

namespace ClassMdl {

ArcType GetArcType(const QString& path, intptr_t hWnd, int32_t lngBufferSize)
{
    ClsFile file;
    file.strFileName(path);
    file.TargethWnd(hWnd);
    return file.GetArcSearch(lngBufferSize);
}

ArcType GetSplitType(const QString& path)
{
    ClsCmbFile set;
    set.strFileName(path);
    return set.DivCheckFile();
}

QString GetExeComment(const QString& path)
{
    ClsFile file;
    file.strFileName(path);
    file.GetExecuteInfo();
    return file.Comment();
}

void WriteTextFile(const QString& text, const QString& path, bool blnOverWrite)
{
    ClsFile file;
    file.strOutPut(path);
    file.WriteBufferToFile(text, blnOverWrite);
}

}
