#pragma once

#include "forms/ListRecord.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

// The cells of an archive listing's rows, in the family's column order, made from a row's numbers when the list
// shows, sorts or reads them. Type names and attribute texts repeat across a listing and are kept once here.
class EntryRowFormat final : public RowFormat {
public:
    enum class Cell { Type, Unpacked, Packed, Crc, Attributes, Ratio, Stamp };

    EntryRowFormat(std::initializer_list<Cell> columns, int crcDigits) : columns_(columns), crcDigits_(crcDigits) {}

    uint32_t Keep(const QString& text);   // its number in the table
    QString CellText(const ListRecord& record, int column) const override;

private:
    std::vector<Cell> columns_;   // of columns 1, 2, ...
    int crcDigits_;
    std::vector<QString> texts_;
    QHash<QString, uint32_t> numbers_;
};
