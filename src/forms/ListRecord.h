#pragma once

#include <QString>

#include <cstdint>

// The numbers one row of a long listing is shown from. A listing of a million entries keeps these instead of
// eight texts a row; the texts are made by the listing's RowFormat when a cell is drawn, sorted or read.
struct ListRecord {
    uint64_t size = 0;
    uint64_t packedSize = 0;
    uint32_t crc = 0;
    int32_t ratio = 0;             // per mille
    uint32_t typeText = 0;         // the type name and the attribute text: few distinct ones in a listing,
    uint32_t attributeText = 0;    // kept once each in the format's table
    uint16_t dosDate = 0;
    uint16_t dosTime = 0;
};

// Makes the cell texts of record rows; one object for one listing, shared by its rows.
class RowFormat {
public:
    virtual ~RowFormat() = default;
    // The text of `column` (1 and up; column 0 is the name, kept by the model) of a row.
    virtual QString CellText(const ListRecord& record, int column) const = 0;
};
