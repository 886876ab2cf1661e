/*
 * Imports an ERA or Bank CSV as transactions, one for each transaction reference in the file.
 * RecordIndex scans the text once and chains the records of each reference; stageRemittanceCsv
 * then rereads one group at a time, digests it to recognise repeats, and stores it or raises an
 * exception. For ERA files, EraLineMatcher loads the named claims up front and decides for each
 * line whether it is unmatched, held or a member follow-up. It keeps a running committed amount
 * per claim line, so the order of groups and lines affects which payment still fits.
 */
#include "claims/claims_store.h"
#include "claims/local_remittance_workflow.h"
#include "store/permissions.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace qb {

namespace {

// These spellings are looked up again by name in RecordIndex and stageRemittanceCsv, so a renamed
// column has to change in each place.
const QStringList kEraColumns = {"transaction_ref", "payer",          "payee",
                                 "claim_reference", "line_reference", "paid_cents",
                                 "offset_cents",    "received_day",   "payment_to_member"};
const QStringList kBankColumns = {"transaction_ref",   "payer",        "payee",
                                  "account_reference", "amount_cents", "transaction_day"};

// Covers an unreadable or overflowing amount, a zero total, a negative ERA total and an invalid
// day alike.
const QString kInvalidGroup = QStringLiteral("Invalid signed amount or transaction date.");
// Also given when the line was found but its claim state or decision does not allow a payment.
const QString kNotUnique = QStringLiteral("Claim or approved claim line could not be matched uniquely.");
// Shared by every line that stays unmatched.
const QString kUnmatched = remittance_state::unmatched;

// Where one record of the file starts in its text, its place among the file's records (the header is 0), the next
// record of its group (-1 after the last) and the position of its claim reference among the file's.
struct RecordSpan {
    qsizetype begin = 0;
    int number = 0;
    int next = -1;
    int claim = -1;
};

// First and last are indexes into the rows, linked through RecordSpan::next, so a group's records
// need not be adjacent. If rows 0 and 2 share a reference, first is 0, last is 2 and the next of
// row 0 is 2. Keeping last lets a record be appended without walking the chain.
struct Group {
    QString reference{};
    int first = 0;
    int last = 0;
};

// The file read once to find its header and to gather its records by transaction reference, keeping only where
// each record starts: the fields are read again one group at a time, so the whole file's rows are never held.
struct RecordIndex {
    QStringList header{};
    // Counts the header and blank records as well, so a record's number remains its place in the
    // file.
    int records = 0;
    std::vector<RecordSpan> rows{};
    std::vector<Group> groups{};
    // The first record that has fields but no transaction reference.
    std::optional<int> missingReference{};
    // Every claim reference the grouped records name, once each, in the order they first appear.
    QStringList claimReferences{};

    explicit RecordIndex(const QString& text) {
        CsvRecordReader reader(text);
        // Keyed by views of the groups' and claimReferences' own texts.
        QHash<QStringView, int> groupOf;
        QHash<QStringView, int> claimOf;
        qsizetype reference = -1;
        qsizetype claim = -1;
        // The position is taken before next() moves on, so it marks the start of the record being
        // read and can be given to seek() later.
        for (qsizetype begin = reader.position(); reader.next(); begin = reader.position()) {
            const int number = records++;
            if (number == 0) {
                for (qsizetype i = 0; i < reader.size(); ++i) header << reader.field(i).toString();
                const CsvColumns columns(header);
                // The index is built before the caller checks the required columns, so either of
                // these may be absent here.
                reference = columns.column(QStringLiteral("transaction_ref"));
                claim = columns.column(QStringLiteral("claim_reference"));
                continue;
            }
            if (reader.blank()) continue;
            const QStringView key = reader.cell(reference);
            if (key.isEmpty()) {
                // Only the first such record is kept for the error message; the scan goes on and
                // the caller refuses the file.
                if (!missingReference) missingReference = number;
                continue;
            }
            const int row = int(rows.size());
            rows.push_back({.begin = begin, .number = number});
            if (auto at = groupOf.constFind(key); at != groupOf.constEnd()) {
                Group& group = groups[size_t(*at)];
                rows[size_t(group.last)].next = row;
                group.last = row;
            } else {
                groups.push_back({key.toString(), row, row});
                // The key must view the stored copy of the reference, which lives as long as the
                // index. When the vector grows, its strings are moved but their text stays at the
                // same address, so earlier keys remain valid.
                groupOf.insert(groups.back().reference, int(groups.size() - 1));
            }
            // Without a claim_reference column, as a Bank file may be, the span keeps -1.
            if (claim < 0) continue;
            const QStringView claimReference = reader.cell(claim);
            auto known = claimOf.constFind(claimReference);
            if (known == claimOf.constEnd()) {
                claimReferences << claimReference.toString();
                known = claimOf.insert(claimReferences.back(), int(claimReferences.size() - 1));
            }
            // A position rather than the text: the matcher holds its claims in a vector of the
            // same order, so no second lookup by string is needed.
            rows.back().claim = *known;
        }
    }
};

struct ClaimLineFacts {
    Id id = 0;
    QString idText{};
    QString code{};
    QString decision{};
    std::int64_t approved = 0;
    // Posted on the line plus staged and still unmatched, this file's earlier lines included.
    std::int64_t committed = 0;
};

// An id of 0 marks a reference for which the practice has no claim.
struct ClaimFacts {
    Id id = 0;
    QString state{};
    std::vector<ClaimLineFacts> lines{};
};

// The claim can be set without a claim line, when the claim was found but the line reference was
// not unique. Details stay empty for a line that is simply unmatched.
struct LineOutcome {
    std::optional<Id> claim{};
    std::optional<Id> claimLine{};
    QString state{};
    QString details{};
};

// The practice's claims the file names, each the lowest id of those carrying its reference, with their lines; a
// claim is asked for by its reference's position in the file's list.
class EraLineMatcher {
public:
    // One query loads every claim the file names. The references travel as a single JSON array,
    // and json_each gives back each element's index as its key, which is the slot in _claims; a
    // reference without a claim leaves its slot empty.
    EraLineMatcher(Database& db, Id practice, const QStringList& references) : _claims(size_t(references.size())) {
        Statement read = db.prepare(QStringLiteral(
            "SELECT j.key,c.id,c.state,l.id,l.code,l.decision,coalesce(l.approved_cents,0),"
            "(SELECT coalesce(sum(r.paid_cents),0) FROM remittance_lines r WHERE r.claim_line_id=l.id)+"
            "(SELECT coalesce(sum(a.paid_cents),0) FROM remittance_advice_lines a WHERE a.claim_line_id=l.id "
            "AND a.state='Unmatched') "
            "FROM json_each(?2) j JOIN claims c ON c.practice=?1 AND c.external_reference=j.value "
            "LEFT JOIN claim_lines l ON l.claim_id=c.id"));
        read.bind({practice, jsonArray(references)});
        while (read.step()) {
            const Row row = read.row();
            const std::vector<Value>& cells = row.values();
            ClaimFacts& claim = _claims[size_t(cells[0].integer())];
            const Id id = cells[1].integer();
            // Another claim of the reference: the lowest id counts, whichever comes first.
            if (claim.id != 0 && id > claim.id) continue;
            // A lower id replaces the claim and drops the lines gathered for the other one; the
            // same id just adds a line. If claim 9 comes first and then claim 4, claim 4 takes the
            // slot and further rows of 9 are skipped.
            if (claim.id != id) claim = {.id = id, .state = cells[2].text()};
            // The left join returns a claim without lines as one row with a null line id, so the
            // claim is still known.
            if (cells[3].isNull()) continue;
            const Id lineId = cells[3].integer();
            claim.lines.push_back({.id = lineId,
                                   .idText = QString::number(lineId),
                                   .code = cells[4].text(),
                                   .decision = cells[5].text(),
                                   .approved = cells[6].integer(),
                                   .committed = cells[7].integer()});
        }
    }

    // The claim is the position of the line's claim reference, -1 for none.
    LineOutcome classify(int claimAt, QStringView lineReference, std::int64_t paid, bool memberPayment) {
        // The tests run from identity to amount, and the first that fails supplies the reason. A
        // line that passes them all reserves its amount on the claim line.
        LineOutcome outcome{.state = kUnmatched};
        ClaimFacts* claim = claimAt >= 0 && _claims[size_t(claimAt)].id != 0 ? &_claims[size_t(claimAt)] : nullptr;
        ClaimLineFacts* line = nullptr;
        int candidates = 0;
        if (claim) {
            outcome.claim = claim->id;
            // The reference may be the claim line's id or its code. A line that fits both ways
            // counts once, while two lines sharing a code give two candidates and neither is
            // chosen.
            for (ClaimLineFacts& candidate : claim->lines)
                if (candidate.idText == lineReference || candidate.code == lineReference) {
                    line = &candidate;
                    ++candidates;
                }
        }
        if (candidates != 1) line = nullptr;
        // Recorded before the checks, so a line held for its amount still shows which claim line
        // it was meant for.
        if (line) outcome.claimLine = line->id;
        auto hold = [&](const QString& details) {
            outcome.state = remittance_state::held;
            outcome.details = details;
            return outcome;
        };
        // Returns before the amount checks and without adding to committed: money paid to the
        // member does not use up what the practice may still receive.
        if (memberPayment) {
            outcome.state = remittance_state::memberFollowUp;
            outcome.details = QStringLiteral("Payment was made to the member; no practice receipt was created.");
            return outcome;
        }
        if (!line)
            return hold(candidates > 1 ? QStringLiteral("Line reference matches more than one claim line.")
                                       : kNotUnique);
        if (claim->state != claim_state::accepted && claim->state != claim_state::partiallyApproved)
            return hold(kNotUnique);
        if (line->decision != QLatin1String("Approved") && line->decision != QLatin1String("Rejected"))
            return hold(kNotUnique);
        if (line->decision == QLatin1String("Rejected") && paid > 0)
            return hold(QStringLiteral("A rejected claim line cannot have a positive payment."));
        if (line->approved < paid) return hold(QStringLiteral("Paid amount exceeds the approved line amount."));
        // With 10000 approved and two lines of 6000 in one file, the first passes and leaves 4000,
        // so the second is held here although it is below the approved amount by itself.
        if (line->approved - line->committed < paid)
            return hold(QStringLiteral("This claim line would be paid above its approved amount."));
        // The database was read once, before any line of this file was stored, so this addition is
        // what makes later lines see earlier ones. Held lines add nothing, in keeping with the
        // query, which counts staged lines only when Unmatched.
        line->committed += paid;
        return outcome;
    }

private:
    static QString jsonArray(const QStringList& texts) {
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
    }

    std::vector<ClaimFacts> _claims;
};

// True when the sum fits. The builtin reports overflow and still writes the wrapped value, so
// after a false result the sum must not be used.
bool addChecked(std::int64_t& sum, std::int64_t value) { return !__builtin_add_overflow(sum, value, &sum); }

// "true", "yes" or "1" in any letter case; only ASCII letters lower-case to these, so no other letter is folded.
bool isMemberPayment(QStringView cell) {
    const auto is = [&](std::u16string_view word) {
        // The form with both end iterators also compares lengths, so a longer cell that merely
        // begins with the word is no match.
        return std::equal(cell.begin(), cell.end(), word.begin(), word.end(), [](QChar c, char16_t w) {
            const char16_t u = c.unicode();
            return (u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u) == w;
        });
    };
    return is(u"true") || is(u"yes") || is(u"1");
}

// One advice line of a group, as read from its record.
struct EraLine {
    int number = 0;
    int claim = -1;
    // Empty when the cell could not be read as whole cents.
    std::optional<std::int64_t> paid{};
    std::int64_t offset = 0;
    QString claimReference{};
    QString lineReference{};
};

}  // namespace

// Stages one CSV and returns the file's id with the numbers of transactions and exceptions
// created. Problems confined to a group become exceptions and the loop continues; a missing
// transaction reference or a negative ERA line throws and ends the import.
StagingResult LocalRemittanceWorkflow::stageRemittanceCsv(Id practice, const QString& kindText,
                                                          const QString& sourceName, const QString& csvText) {
    return _gatedStep(permission::claims, practice, [&] {
        Database& db = _store.database;
        const QString kind = kindText.trimmed();
        const bool era = kind == QLatin1String("ERA");
        if ((!era && kind != QLatin1String("Bank")) || sourceName.trimmed().isEmpty())
            throw UserError(QStringLiteral("Choose an ERA or Bank CSV file."));
        const RecordIndex file(csvText);
        if (file.records < 2) throw UserError(QStringLiteral("The CSV has no data rows."));
        const CsvColumns columns(file.header);
        columns.require(kind, era ? kEraColumns : kBankColumns);

        Sha256Hex sha256;
        const QString digest = sha256(csvText);
        // The digest covers the whole text, so an identical file of the same kind returns the
        // earlier file's id and writes nothing. A file that differs anywhere goes on and is
        // compared group by group.
        if (auto known =
                db.scalar(QStringLiteral("SELECT id FROM remittance_files WHERE practice=? AND kind=? AND sha256=?"),
                          {practice, kind, digest});
            !known.isNull())
            return StagingResult{.fileId = known.integer(), .duplicates = true};

        const QString now = utcNow();
        db.run(QStringLiteral("INSERT INTO remittance_files(practice,kind,source_name,sha256,imported_at) "
                              "VALUES(?,?,?,?,?)"),
               {practice, kind, sourceName, digest, now});
        StagingResult result{.fileId = db.lastInsertRowId()};
        // Records are numbered from 0 for the header, so adding one gives a row number counted
        // from 1: the first data record is reported as row 2.
        if (file.missingReference)
            throw UserError(QStringLiteral("Row %1 is missing transaction_ref.").arg(*file.missingReference + 1));

        Statement existing = db.prepare(QStringLiteral(
            "SELECT id,state,row_digest FROM remittance_transactions WHERE practice=? AND kind=? AND reference=?"));
        Statement exception = db.prepare(QStringLiteral(
            "INSERT INTO remittance_exceptions(practice,transaction_id,line_id,kind,reference,details,created_at) "
            "VALUES(?,?,?,?,?,?,?)"));
        Statement insertTransaction =
            db.prepare(QStringLiteral("INSERT INTO remittance_transactions(practice,file_id,kind,reference,payer,payee,"
                                      "account_reference,amount_cents,offset_cents,transaction_day,state,row_digest) "
                                      "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"));
        Statement hold = db.prepare(QStringLiteral("UPDATE remittance_transactions SET state='Held' WHERE id=?"));
        Statement insertLine = db.prepare(QStringLiteral(
            "INSERT INTO remittance_advice_lines(transaction_id,row_number,claim_reference,line_reference,paid_cents,"
            "offset_cents,claim_id,claim_line_id,state,details) VALUES(?,?,?,?,?,?,?,?,?,?)"));
        Statement memberFollowUp = db.prepare(QStringLiteral(
            "INSERT OR IGNORE INTO claim_member_followups(claim_id,claim_line_id,transaction_reference,payee,"
            "amount_cents,recorded_at) VALUES(?,?,?,?,?,?)"));
        Statement contactMember =
            db.prepare(QStringLiteral("INSERT INTO remittance_followups(practice,transaction_id,reason,created_at) "
                                      "VALUES(?,?,'Payment made to member; contact member and record evidence.',?)"));
        // Transaction and line may each be null, depending on how far the group got before the
        // problem was found.
        auto raise = [&](const Value& transaction, const Value& line, const QString& reference,
                         const QString& details) {
            exception.run({practice, transaction, line, kind, reference, details, now});
            ++result.exceptions;
        };
        // Created once for the whole file, so that amounts committed by one group limit the groups
        // after it.
        std::optional<EraLineMatcher> matcher;
        if (era) matcher.emplace(db, practice, file.claimReferences);

        const auto column = [&](const char* name) { return columns.column(QLatin1String(name)); };
        const qsizetype payerColumn = column("payer");
        const qsizetype payeeColumn = column("payee");
        const qsizetype accountColumn = column("account_reference");
        const qsizetype amountColumn = column(era ? "paid_cents" : "amount_cents");
        const qsizetype dayColumn = column(era ? "received_day" : "transaction_day");
        const qsizetype offsetColumn = column("offset_cents");
        const qsizetype memberColumn = column("payment_to_member");
        const qsizetype claimColumn = column("claim_reference");
        const qsizetype lineColumn = column("line_reference");
        CsvRecordReader reader(csvText);
        QString digestText;
        std::vector<EraLine> lines;
        // Most transactions of a file share their day.
        QString checkedDay;
        // Starts false to agree with the empty checkedDay: a group with an empty day then counts
        // as invalid even if it comes first.
        bool dayValid = false;
        for (const Group& group : file.groups) {
            // The group's records read again from their place in the text, each once: its fields make the
            // digest's text, its cells the transaction and its lines.
            digestText.resize(0);
            // Separators between records and between fields keep the boundaries in the digest, so
            // the fields "ab" and "c" do not read the same as "a" and "bc".
            digestText.append(kind).append(QChar(0x1E)).append(group.reference).append(QChar(0x1E));
            lines.clear();
            QString payer;
            QString payee;
            QString day;
            QString account;
            std::int64_t total = 0;
            std::int64_t offsets = 0;
            bool readable = true;
            bool member = false;
            for (int at = group.first; at >= 0; at = file.rows[size_t(at)].next) {
                const RecordSpan& span = file.rows[size_t(at)];
                reader.seek(span.begin);
                reader.next();
                if (at != group.first) digestText.append(QChar(0x1E));
                // Every field enters the digest, also those of columns that are not stored, so a
                // change in any of them makes a repeated reference a conflict.
                for (qsizetype i = 0; i < reader.size(); ++i) {
                    if (i > 0) digestText.append(QChar(0x1F));
                    digestText.append(reader.field(i));
                }
                // Payer, payee, day and account come from the group's first record alone; later
                // records add their amounts and, for ERA, their lines.
                if (at == group.first) {
                    payer = reader.cell(payerColumn).toString();
                    payee = reader.cell(payeeColumn).toString();
                    day = reader.cell(dayColumn).toString();
                    if (!era) account = reader.cell(accountColumn).toString();
                }
                const std::optional<std::int64_t> amount = readWholeCents(reader.cell(amountColumn));
                // The order matters: an empty amount must stop the expression before it is
                // dereferenced. One bad amount marks the whole group unreadable, and nothing more
                // is added to the total.
                readable = readable && amount && addChecked(total, *amount);
                if (!era) continue;
                EraLine& line = lines.emplace_back(EraLine{.number = span.number, .claim = span.claim, .paid = amount});
                // An unreadable offset counts as zero, whereas an unreadable payment invalidates
                // the group.
                line.offset = readWholeCents(reader.cell(offsetColumn)).value_or(0);
                readable = readable && addChecked(offsets, line.offset);
                // One marked line makes the whole group a member payment, and classify then treats
                // all its lines that way.
                member = member || isMemberPayment(reader.cell(memberColumn));
                line.claimReference = reader.cell(claimColumn).toString();
                line.lineReference = reader.cell(lineColumn).toString();
            }
            const QString rowDigest = sha256(digestText);
            existing.bind({practice, kind, group.reference});
            const std::optional<Row> known = existing.step() ? std::optional<Row>(existing.row()) : std::nullopt;
            // The row has been copied out by now; the reset frees the statement for the next
            // group's bind.
            existing.reset();
            if (known) {
                // Same reference and same content, as when two exports overlap: the group is
                // skipped without an exception.
                if (known->text(QStringLiteral("row_digest")) == rowDigest) continue;
                const Id id = known->integer(QStringLiteral("id"));
                // A matched transaction keeps its state, and the conflict is only raised for
                // review. In either case the new version is not stored.
                if (known->text(QStringLiteral("state")) != remittance_state::matched) hold.run({id});
                raise(id, nullptr, group.reference,
                      QStringLiteral("Conflicting duplicate transaction reference in %1.").arg(sourceName));
                continue;
            }

            if (payer.isEmpty() || payee.isEmpty()) {
                raise(nullptr, nullptr, group.reference, QStringLiteral("Missing payer or payee."));
                continue;
            }
            // Zero is refused just below, so this sends unreadable and overflowing groups the same
            // way without a test of their own.
            if (!readable) total = 0;
            if (day != checkedDay) {
                checkedDay = day;
                dayValid = validDate(day);
            }
            // A negative Bank total passes, since it is a debit to be kept and held; a negative
            // ERA total does not.
            if (total == 0 || (era && total < 0) || !dayValid) {
                raise(nullptr, nullptr, group.reference, kInvalidGroup);
                continue;
            }
            const QString state = member                ? QString(remittance_state::memberFollowUp)
                                  : (!era && total < 0) ? QString(remittance_state::held)
                                                        : QString(remittance_state::unmatched);
            insertTransaction.run({practice, result.fileId, kind, group.reference, payer, payee, account, total,
                                   offsets, day, state, rowDigest});
            const Id transaction = db.lastInsertRowId();
            ++result.transactions;

            if (!era) {
                if (total < 0)
                    raise(transaction, nullptr, group.reference,
                          QStringLiteral(
                              "Debit transaction retained with its negative sign and held from payment matching."));
                continue;
            }
            for (const EraLine& read : lines) {
                // Unreadable amounts were turned away with their group, but a negative one can get
                // this far when other lines outweigh it: 5000 and -1000 total 4000, and the second
                // line is refused here.
                const std::int64_t paid = read.paid.value_or(-1);
                if (paid < 0)
                    throw UserError(
                        QStringLiteral("ERA line %1 has an invalid paid_cents value.").arg(read.number + 1));
                const LineOutcome line = matcher->classify(read.claim, read.lineReference, paid, member);
                insertLine.run({transaction, read.number + 1, read.claimReference, read.lineReference, paid,
                                read.offset, line.claim, line.claimLine, line.state, line.details});
                const Id lineId = db.lastInsertRowId();
                // Needs a uniquely matched claim line; classify sets the claim whenever it sets
                // the line, so both can be dereferenced.
                if (member && line.claimLine && paid > 0)
                    memberFollowUp.run({*line.claim, *line.claimLine, group.reference, payee, paid, now});
                // One held line holds the whole transaction, while its other lines keep their own
                // state. Each held line raises its own exception, and all must be settled in
                // review before the transaction is released.
                if (line.state == remittance_state::held) {
                    hold.run({transaction});
                    raise(transaction, lineId, group.reference, line.details);
                }
            }
            // One contact task for the transaction, however many lines it has and whether or not
            // they were matched.
            if (member) contactMember.run({practice, transaction, now});
        }
        _recordRemittanceAudit(practice, QStringLiteral("remittance-file-staged"), QStringLiteral("remittance-file"),
                               result.fileId);
        return result;
    });
}

}  // namespace qb
