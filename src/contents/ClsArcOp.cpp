#include "contents/ClsArcOp.h"

#include "engine/detect/ArcType.h"

bool ClsArcOp::HasListing(int32_t arcType)
{
    switch (arcType) {
    case ArcTypeLzh: case ArcTypeZip: case ArcTypeCab: case ArcTypeRar: case ArcTypeBga: case ArcTypeYz1:
    case ArcTypeAce: case ArcTypeArj: case ArcTypeIsh: case ArcTypeGca: case ArcTypeTar: case ArcTypeMsCompress:
    case ArcTypeFcdCd:
        return true;
    default:
        return IsSplitSetType(arcType);
    }
}

bool ClsArcOp::ListByType(int32_t arcType)
{
    switch (arcType) {
    case ArcTypeLzh: OpenArcUnlha(); break;
    case ArcTypeZip: OpenArcUnZip(); break;
    case ArcTypeCab: OpenArcCab(); break;
    case ArcTypeRar: OpenArcUnRar(); break;
    case ArcTypeBga: OpenArcBga(); break;
    case ArcTypeYz1: OpenArcYz1(); break;
    case ArcTypeAce: OpenArcUnAce(); break;
    case ArcTypeArj: OpenArcUnArj(); break;
    case ArcTypeIsh: OpenArcIsh(); break;
    case ArcTypeGca: OpenArcUnGca(); break;
    case ArcTypeTar: OpenArcTar(); break;
    case ArcTypeMsCompress: OpenArcLz(); break;
    case ArcTypeFcdCd: OpenFileFCD(); break;
    case ArcTypeJydiv1: case ArcTypeJydiv2: case ArcTypeJydiv3: DivJdivOpenFile(); break;
    case ArcTypeRiz: DivRizOpenFile(); break;
    case ArcTypeBunkatsuKun: DivBKunOpenFile(); break;
    case ArcTypeNormal000: case ArcTypeNormal001: case ArcTypeNormal0: case ArcTypeNormal1: DivNormalOpenFile(); break;
    default: return false;
    }
    return true;
}
