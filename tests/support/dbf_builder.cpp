/*
 * Assembles a dBase III table in memory: header, field descriptors, then fixed-width records.
 * Fields must be added before records, because record pads each value to the lengths known at that
 * moment. The two adjust members make the header state other sizes than the fields and records
 * give.
 */
#include "support/dbf_builder.h"

#include <QFile>

namespace qb::test {

namespace {

// Low byte first: 300 (0x012C) is stored as 2C 01.
void putU16(QByteArray& bytes, int at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

// Missing values become spaces, and longer ones are cut to the field length.
DbfBuilder& DbfBuilder::record(const QStringList& values, bool deleted) {
    QByteArray row(1, deleted ? '*' : ' ');
    for (size_t i = 0; i < fields.size(); ++i)
        row += values.value(static_cast<qsizetype>(i)).toLatin1().leftJustified(fields[i].second, ' ', true);
    records.push_back(row);
    return *this;
}

// Starts at 1 for the deletion flag, so fields of 10 and 5 give 16 before the adjustment.
int DbfBuilder::recordLength() const {
    int length = 1;
    for (const auto& field : fields) length += field.second;
    return length + recordLengthAdjust;
}

QByteArray DbfBuilder::bytes() const {
    // Two fields give 32 + 64 + 1 = 97, the last byte being the 0x0D terminator.
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1;
    QByteArray out(32, '\0');
    out[0] = 0x03;
    const qint64 stated = static_cast<qint64>(records.size()) + statedRecordsAdjust;
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>((stated >> (8 * i)) & 0xFF);
    putU16(out, 8, headerLength);
    putU16(out, 10, recordLength());
    for (const auto& [name, length] : fields) {
        QByteArray descriptor(32, '\0');
        descriptor.replace(0, std::min<qsizetype>(name.size(), 11), name.left(11));
        descriptor[11] = 'C';
        descriptor[16] = static_cast<char>(length);
        out += descriptor;
    }
    out += '\x0D';
    // Rows follow the adjusted length, so they agree with the header even when it differs from the
    // fields.
    for (const QByteArray& row : records) out += row.leftJustified(recordLength(), ' ', true);
    return out;
}

QString DbfBuilder::write(const QString& path) const {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes());
    return path;
}

}  // namespace qb::test
