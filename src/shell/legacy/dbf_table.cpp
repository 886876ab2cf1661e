/*
 * Reads old dBase tables, the header first and then the records one at a time, and gathers the
 * account codes of the active ones. LegacyDbfTable::read turns the header into field offsets;
 * DbfRecordReader walks the records, and DbfKeyScanner combines the two in steps of a size the
 * caller picks. Reader and scanner keep a reference to the table, so it must outlive them and stay
 * unchanged. Failures to open or read raise FileSystemError, malformed contents DbfFormatError.
 */
#include "shell/legacy/dbf_table.h"

namespace qb {

namespace {

constexpr int kHeaderBytes = 32;
constexpr int kDescriptorBytes = 32;
constexpr std::int64_t kMostRecords = 100000000;
const QString kAccountCode = QStringLiteral("ACC_CODE");
const QString kDeletedFlag = QStringLiteral("DEL_FLAG");

std::unique_ptr<QFile> openForReading(const QString& file) {
    auto opened = std::make_unique<QFile>(file);
    if (!opened->open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("The table could not be opened."), file);
    return opened;
}

// Returns fewer bytes than asked at the end of the file and throws only on a device error, so the
// callers compare the size themselves.
QByteArray readExactly(QFile& file, qint64 length) {
    QByteArray bytes = file.read(length);
    if (file.error() != QFileDevice::NoError)
        throw FileSystemError(QStringLiteral("The table could not be read."), file.fileName());
    return bytes;
}

bool isBlank(unsigned char byte) {
    return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20 || byte == 0x85 || byte == 0xA0;
}

QString latin1Trimmed(const char* data, qsizetype length) {
    qsizetype start = 0, end = length;
    while (start < end && isBlank(static_cast<unsigned char>(data[start]))) ++start;
    while (end > start && isBlank(static_cast<unsigned char>(data[end - 1]))) --end;
    return QString::fromLatin1(data + start, end - start);
}

}  // namespace

const QString& accountCodeField() { return kAccountCode; }

// Low byte first: 0x41 0x01 gives 65 + 256 = 321. The casts keep bytes from 0x80 up from counting
// as negative where char is signed.
int LegacyDbfTable::_u16(const QByteArray& bytes, int index) {
    return static_cast<unsigned char>(bytes[index]) + 256 * static_cast<unsigned char>(bytes[index + 1]);
}

// Takes bytes 4 to 7, the highest first: 0x10 0x27 0x00 0x00 gives 39 * 256 + 16 = 10000.
std::int64_t LegacyDbfTable::_u32(const QByteArray& header) {
    std::int64_t value = 0;
    for (int i = 7; i >= 4; --i) value = value * 256 + static_cast<unsigned char>(header[i]);
    return value;
}

LegacyDbfTable LegacyDbfTable::read(const QString& file) {
    const auto opened = openForReading(file);
    const QByteArray header = readExactly(*opened, kHeaderBytes);
    if (header.size() < kHeaderBytes) throw DbfFormatError(QStringLiteral("Short DBF header"));
    LegacyDbfTable table;
    table.recordCount = _u32(header);
    table.headerLength = _u16(header, 8);
    table.recordLength = _u16(header, 10);
    if (table.headerLength < kHeaderBytes + 1 || table.recordLength < 1 || table.recordCount > kMostRecords)
        throw DbfFormatError(QStringLiteral("Invalid DBF dimensions"));

    // Offset 0 holds the deletion flag, so fields start at 1. Lengths 8 and 30 give offsets 1 and
    // 9 and leave nextOffset at 39, the smallest record length then accepted below.
    int nextOffset = 1;
    // A header length of 97 leaves room for two descriptors, at 32 and 64; at 96 the loop stops
    // before the terminator. A first byte of 0x0D ends the list sooner.
    while (opened->pos() < table.headerLength - 1) {
        const QByteArray descriptor = readExactly(*opened, kDescriptorBytes);
        if (descriptor.size() < kDescriptorBytes) throw DbfFormatError(QStringLiteral("Short field descriptor"));
        if (static_cast<unsigned char>(descriptor[0]) == 0x0D) break;
        const qsizetype nul = descriptor.left(11).indexOf('\0');
        const QString name = latin1Trimmed(descriptor.constData(), nul < 0 ? 11 : nul).toUpper();
        const int length = static_cast<unsigned char>(descriptor[16]);
        if (name.isEmpty() || length == 0 || table.fields.contains(name))
            throw DbfFormatError(QStringLiteral("Invalid DBF field descriptor"));
        table.fields.insert(name, DbfField{length, nextOffset, QChar::fromLatin1(descriptor[11])});
        nextOffset += length;
    }
    if (nextOffset > table.recordLength) throw DbfFormatError(QStringLiteral("DBF fields exceed record size"));
    return table;
}

QString LegacyDbfTable::text(const QByteArray& record, const QString& field) const {
    const auto found = fields.constFind(field);
    if (found == fields.constEnd()) return {};
    return latin1Trimmed(record.constData() + found->offset, found->length);
}

bool LegacyDbfTable::isActive(const QByteArray& record) const {
    if (record.startsWith('*')) return false;
    if (!fields.contains(kDeletedFlag)) return true;
    const QString flag = text(record, kDeletedFlag).toUpper();
    return flag != QLatin1String("Y") && flag != QLatin1String("T") && flag != QLatin1String("1");
}

// read refuses tables above kMostRecords, so a single step covers a table it returned.
DbfKeyScan LegacyDbfTable::accountKeys(const QString& file) const {
    DbfKeyScanner scanner(file, *this);
    while (!scanner.step(kMostRecords)) {
    }
    return scanner.result();
}

DbfRecordReader::DbfRecordReader(const QString& file, const LegacyDbfTable& table, bool strict)
    : _file(openForReading(file)), _table(table), _remaining(table.recordCount), _strict(strict) {
    // The header is read afresh, and the records start where it says they do now.
    const QByteArray header = readExactly(*_file, kHeaderBytes);
    if (header.size() < kHeaderBytes) throw DbfFormatError(QStringLiteral("Truncated DBF records"));
    if (!_file->seek(LegacyDbfTable::_u16(header, 8)))
        throw FileSystemError(QStringLiteral("The table could not be read."), file);
}

bool DbfRecordReader::next(QByteArray& record) {
    while (_remaining > 0) {
        // The header's count, not the end of the file, ends the loop. When not strict, a short
        // read still uses up one of the count, so done() turns true in the end; record may then
        // hold cut bytes and must not be used after a false return.
        --_remaining;
        record = readExactly(*_file, _table.recordLength);
        if (record.size() == _table.recordLength) return true;
        if (_strict) throw DbfFormatError(QStringLiteral("Truncated DBF records"));
    }
    return false;
}

const LegacyDbfTable& withAccountCode(const LegacyDbfTable& table) {
    if (!table.fields.contains(kAccountCode)) throw DbfFormatError(QStringLiteral("ACC_CODE is missing"));
    return table;
}

// Members initialise in declaration order, so a table without ACC_CODE is refused before the
// reader opens the file.
DbfKeyScanner::DbfKeyScanner(const QString& file, const LegacyDbfTable& table)
    : _table(withAccountCode(table)), _reader(file, table, true) {}

bool DbfKeyScanner::step(std::int64_t records) {
    QByteArray record;
    // The budget is tested before next(), so no record is read and then dropped at the end of a
    // step.
    for (std::int64_t i = 0; i < records && _reader.next(record); ++i) {
        if (!_table.isActive(record)) continue;
        ++_scan.active;
        const QString key = _table.text(record, kAccountCode);
        if (!key.isEmpty()) _scan.keys.insert(key);
    }
    return _reader.done();
}

}  // namespace qb
